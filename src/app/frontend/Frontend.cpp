/*
 * Opens the window with its GL context and ties it to a running game. The constructor opens the
 * window; attach() builds the renderers the first time and hooks into the runtime, so that events
 * are read before each frame and drawing happens in the engine's render phase; detach() removes
 * both hooks. A frame draws the 3D scene, then the UI with the focus ring or an advert on top,
 * records its timings and swaps the buffers. Screenshots take the same path but stop before the
 * last two steps.
 */
#include "app/frontend/Frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "app/AdServices.h"
#include "app/Runtime.h"
#include "app/frontend/FrontendImpl.h"
#include "app/frontend/Gl.h"
#include "app/frontend/PngWriter.h"
#include "app/frontend/ScreenFit.h"
#include "app/frontend/WebPage.h"
#include "game/saved_state/SavedStateKeys.h"

namespace app {

namespace {

double wall_ms() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set; only differences between two
    // readings mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool software_driver() {
    // Needs a current context. A null answer becomes an empty name, which counts as a hardware
    // driver.
    auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = r ? r : "";
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

const char* kNoDisplay =
    "stuntline: there is no display to open a window on; run with --headless, or under a virtual display: "
    "xvfb-run -a stuntline [flags]";

}  // namespace

std::optional<AdvertOverlay::Shown> Frontend::Impl::advert() const {
    if (!runtime || !runtime->ads()) return std::nullopt;
    auto& showing = runtime->ads()->presenter().showing();
    if (showing.empty()) return std::nullopt;
    // Unscaled time, so slowing or stopping the game's clock does not change how long an advert
    // has left.
    const double now = runtime->engine().time().unscaled_time();
    return AdvertOverlay::Shown{showing.front().advert, showing.front().closes_at - now, now - showing.front().shown_at,
                                runtime->prefs().read(saved_state::keys::newconsent) == 1};
}

void Frontend::Impl::close_advert() {
    // An advert that may not be closed yet stays, and the call does nothing.
    if (auto shown = advert(); shown && AdvertOverlay::closable(*shown))
        runtime->ads()->presenter().close_front(AdvertOverlay::watched_to_end(*shown));
}

void Frontend::Impl::open() {
    // Say so at once when there is plainly no display (probing for one prints noise of its own).
    const bool driver_chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
#if !defined(__EMSCRIPTEN__)  // the page's canvas is always there
    // A video driver named in the environment skips this check, so drawing off screen on purpose
    // still works.
    if (!driver_chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) throw NoDisplayError(kNoDisplay);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplayError(std::string(kNoDisplay) + " (" + SDL_GetError() + ")");
    // Without a display SDL falls back to drawing off screen; only go along with that when asked to.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !driver_chosen) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplayError(kNoDisplay);
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no gamepads is fine
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {  // phones and tablets; most desktops have none
        // Stops at the first accelerometer that opens; one that fails to open leaves the pointer
        // null and the search goes on.
        for (int i = 0; i < SDL_NumSensors() && !accelerometer; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer = SDL_SensorOpen(i);
    }

    glm::ivec2 size = config.window_size.value_or(glm::ivec2(1280, 720));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Tries four samples a pixel first, then none. The second round is for a window or context
    // that could not be made, and for a software driver, which can be recognised only once a
    // context exists.
    for (int samples : {4, 0}) {
#if defined(__EMSCRIPTEN__)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL2
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        // The attributes above must be set before this call, since the window's pixel format is
        // chosen from them. That is why each round makes a new window.
        window = SDL_CreateWindow("Stuntline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
        if (window) gl = SDL_GL_CreateContext(window);
        if (gl) {
            SDL_GL_MakeCurrent(window, gl);
            software = software_driver();
            // A software rasteriser shades every sample: multisampling would cost it several times over.
            if (!(samples && software)) break;
            SDL_GL_DeleteContext(gl);
            gl = nullptr;
        }
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!gl) throw std::runtime_error(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window, gl);
#if !defined(__EMSCRIPTEN__)
    // epoxy gives the version as ten times the major number plus the minor, so 33 stands for 3.3.
    if (epoxy_gl_version() < 33) throw std::runtime_error("the OpenGL driver offers less than version 3.3");
#endif
    // Vsync where the driver has it; adaptive first, so a late frame tears instead of waiting a whole refresh.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // A failure here does not stop the window: attach() logs it, and the flag keeps the destructor
    // from shutting down what never started.
    if (TTF_Init() == 0) ttf = true;
}

// The drawing objects go first, while the GL context and SDL_ttf they work with are still up; the
// context then goes before its window. The null checks matter because open() can throw half-way,
// and this destructor still runs then.
Frontend::Impl::~Impl() {
    list.reset();
    atlas.reset();
    ui.reset();
    scene.reset();
    for (auto* p : pads) SDL_GameControllerClose(p);
    if (accelerometer) SDL_SensorClose(accelerometer);
    if (ttf) TTF_Quit();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

std::optional<glm::vec2> Frontend::Impl::canvas_point(glm::vec2 window_point) const {
    int w = 0, h = 0;
    // Window units, not drawable pixels: on a high-density screen the two differ.
    SDL_GetWindowSize(window, &w, &h);
    return ScreenFit::fit(glm::vec2(w, h)).to_canvas(window_point);
}

void Frontend::Impl::update_screen() {
    engine::Engine* e = engine();
    if (!e) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A minimised window can report no area: keep the last shape rather than laying out for none.
    if (w <= 0 || h <= 0) return;
    e->set_ui_screen(ScreenFit::fit(glm::vec2(w, h)).ui_screen(config.safe_inset));
}

glm::vec4 Frontend::Impl::screen_safe_inset() const {
    const engine::Engine* e = engine();
    if (!e) return glm::vec4(0);
    const glm::vec2 screen = engine::canvas_extent(UiDrawList::kReference, e->ui_screen().aspect);
    // The inset is a share of the screen, held to 0.4 a side so that two opposite ones leave at
    // least a fifth. The first and third parts scale with the width, the others with the height:
    // 0.05 of a canvas 1920 wide is 96.
    return glm::clamp(e->ui_screen().safe_inset, glm::vec4(0), glm::vec4(0.4f)) * glm::vec4(screen, screen);
}

void Frontend::Impl::render(bool for_screenshot) {
    engine::Engine* e = engine();
    if (!e) return;
    const double wall0 = wall_ms(), cpu0 = FrameStats::thread_cpu_ms();
    int w = 0, h = 0;
    // Real pixels, which is what the viewport needs; the layout goes by the window's size instead.
    SDL_GL_GetDrawableSize(window, &w, &h);
    update_screen();
    const glm::ivec4 area(0, 0, w, h);  // the 3D view and the canvas both cover the whole window

    // glClear obeys the scissor test and the depth mask, so both are put back first; left over
    // from the previous frame, they would leave part of the picture or the depth buffer uncleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int calls = scene->draw(*e, area);

    ButtonStates states;
    const auto shown = advert();
    // While an advert shows, neither the focus nor the pointer highlights a button beneath it.
    engine::GameObject* focused = focus.visible() && !shown ? focus.focused(*e) : nullptr;
    if (pointer && !touch && !focused && !shown)
        if (auto p = canvas_point(*pointer)) states.hovered = FocusNavigator::button_at(*e, *p);
    // The focused button borrows the hovered look, and it takes the place of whatever the pointer
    // is over.
    if (focused) states.hovered = focused;
    if (down) states.pressed = pressed.get();
    // Pixels per canvas unit: a drawable 2560 wide over a canvas 1920 wide gives 1.33.
    const float ppu = static_cast<float>(w) / engine::canvas_extent(UiDrawList::kReference, e->ui_screen().aspect).x;
    const double ui0 = wall_ms();
    atlas->begin_frame();
    list->build(*e, ppu, states, atlas.get());
    if (atlas->cleared_this_frame()) {
        // The atlas was refilled part-way: the texts placed before it moved.
        atlas->begin_frame();
        list->build(*e, ppu, states, atlas.get());
    }
    if (focused)
        if (auto frame = list->frame_of(*focused)) {
            // A copy of the button's frame, grown by 10 units on each side; the button's own quad
            // is not changed. It is added after the rest of the UI, so it lies on top.
            UiQuad ring = *frame;
            ring.shape = UiShape::Outline;
            ring.param = 6;
            ring.half += glm::vec2(10);
            ring.radius = 16;
            ring.color = {1, 0.85f, 0.25f, 0.95f};
            list->quads().push_back(ring);
        }
    if (shown) AdvertOverlay::draw(*shown, *list, *atlas, ppu, list->screen(), screen_safe_inset());
    // The scene's own preparation plus the building of the UI list, taken before ui->draw() so
    // that the UI's GL work is not counted.
    const double prepare = scene->prepare_ms() + (wall_ms() - ui0);
    calls += ui->draw(list->quads(), *atlas, area, list->screen());
    // Logged once: a fault that comes back each frame would otherwise flood the log.
    if (GLenum error = glGetError(); error != GL_NO_ERROR && !warned_gl_error) {
        warned_gl_error = true;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", error);
        runtime->log().warning(std::string("OpenGL reported error ") + code + " while drawing a frame");
    }
    if (!for_screenshot) {
        // Recorded before the swap, so waiting for vsync does not count as drawing time.
        stats.add(e->active_scene_name(), calls, wall_ms() - wall0, FrameStats::thread_cpu_ms() - cpu0, prepare);
        SDL_GL_SwapWindow(window);
    }
}

Frontend::Frontend(FrontendConfig config) : impl_(std::make_unique<Impl>(std::move(config))) { impl_->open(); }

// The runtime's hooks refer to this object, so they must be gone before it is.
Frontend::~Frontend() { detach(); }

void Frontend::attach(Runtime& runtime) {
    // Lets go of any earlier runtime first, so the hooks are on one runtime at a time.
    detach();
    Impl& m = *impl_;
    engine::Log& log = runtime.log();
    // The renderers are made once and kept through later attach() calls; just the assets directory
    // is set again.
    if (!m.scene) {
        m.scene = std::make_unique<SceneRenderer>(log, m.software, runtime.config().assets_dir);
        m.ui = std::make_unique<UiRenderer>();
        if (!m.ttf) log.warning(std::string("SDL_ttf cannot start (") + TTF_GetError() + "): texts are not drawn");
        m.atlas = std::make_unique<TextAtlas>(log, m.config.font_dir);
        m.list = std::make_unique<UiDrawList>(&log);
    }
    m.scene->set_assets_dir(runtime.config().assets_dir);
    m.runtime = &runtime;
    m.update_screen();
    runtime.set_before_frame([this] { poll_events(); });
    m.system = runtime.engine().add_system(engine::FramePhase::Render, [this] { impl_->render(false); });
}

void Frontend::detach() {
    Impl& m = *impl_;
    // Without a runtime there is nothing to undo, so calling this twice, or before any attach(),
    // does no harm.
    if (!m.runtime) return;
    m.runtime->engine().remove_system(m.system);
    m.runtime->set_before_frame(nullptr);
    m.runtime = nullptr;
}

void Frontend::poll_events() {
    impl_->update_screen();
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->handle(e);
    // The page's "turn your phone" screen covers the game as a lost focus would.
    if (const bool turn = web::turn_screen_shown(); turn != impl_->turn_screen) {
        // Remembered so that the engine is told on a change, not on each poll.
        impl_->turn_screen = turn;
        if (auto* engine = impl_->engine()) engine->set_application_paused(turn);
    }
    // Comes after the queue has been emptied, so the sample reflects this frame's events.
    impl_->sample_input();
}

void Frontend::screenshot(const std::filesystem::path& file) {
    Impl& m = *impl_;
    if (!m.runtime) throw std::runtime_error("nothing to take a screenshot of yet");
    m.render(true);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.window, &w, &h);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    // The picture was drawn without a swap, so it is still in the back buffer; after a swap its
    // contents would be undefined.
    glReadBuffer(GL_BACK);
    // By default GL pads rows to 4 bytes: 1366 pixels take 4098 bytes and would be written as
    // 4100, running past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL counts rows from the bottom; PNG from the top.
    std::vector<std::uint8_t> rows(pixels.size());
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<std::size_t>(h - 1 - y) * stride], stride, &rows[static_cast<std::size_t>(y) * stride]);
    PngWriter::write(file, w, h, rows);
}

void Frontend::set_safe_inset(glm::vec4 points) {
    // Negative insets count as none. The new value is applied to the layout at once, without
    // waiting for the next poll.
    impl_->config.safe_inset = glm::max(points, glm::vec4(0));
    impl_->update_screen();
}

BackButton& Frontend::back_button() { return impl_->back; }

// Before the first attach() there is no atlas, and the count of clears reads 0.
std::string Frontend::frame_stats() const {
    // A clear re-rasterises the frame's texts and uploads the whole atlas: a slow frame when it happens.
    return impl_->stats.report() + "frame-stats text_atlas_clears=" +
           std::to_string(impl_->atlas ? impl_->atlas->clears() : 0) + "\n";
}

}  // namespace app
