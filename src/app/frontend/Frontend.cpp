#include "app/frontend/Frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include "app/frontend/Gl.h"
#include "app/frontend/WebPage.h"

#include "app/AdServices.h"
#include "app/Runtime.h"
#include "app/frontend/AdvertOverlay.h"
#include "app/frontend/FocusNavigator.h"
#include "app/frontend/FrameStats.h"
#include "app/frontend/PngWriter.h"
#include "app/frontend/SceneRenderer.h"
#include "app/frontend/ScreenFit.h"
#include "app/frontend/TextAtlas.h"
#include "app/frontend/UiDrawList.h"
#include "app/frontend/UiRenderer.h"
#include "app/frontend/WindowBackground.h"
#include "game/saved_state/SavedStateKeys.h"
#include "vehicle/PlayerDriver.h"

namespace app {

namespace {

double wall_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool software_driver() {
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

struct Frontend::Impl {
    FrontendConfig config;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool software = false;  // the GL driver rasterises on the CPU (Mesa's llvmpipe under xvfb-run)
    bool ttf = false;
    bool warned_gl_error = false;

    Runtime* runtime = nullptr;
    engine::Engine::SystemId system = 0;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<TextAtlas> atlas;
    std::unique_ptr<UiDrawList> list;
    FocusNavigator focus;
    BackButton back;
    FrameStats stats;

    // Pointer: the last position over the window (points), whether it came from a touch, and the
    // button under it when it went down.
    std::optional<glm::vec2> pointer;
    bool touch = false;
    bool down = false;
    engine::Ref<engine::GameObject> pressed;
    std::optional<SDL_FingerID> finger;
    std::vector<SDL_GameController*> pads;
    int stick_x = 0, stick_y = 0;  // -1, 0, 1: where the left stick was pushed last
    std::map<SDL_FingerID, glm::vec2> fingers;  // every finger on the screen, for held on-screen controls
    SDL_Sensor* accelerometer = nullptr;
    bool turn_screen = false;  // the page's "turn your phone" screen is up

    explicit Impl(FrontendConfig c) : config(std::move(c)) { config.safe_inset = glm::max(config.safe_inset, glm::vec4(0)); }
    ~Impl();
    void open();
    void render(bool for_screenshot);
    void handle(const SDL_Event& e);
    void pointer_down(glm::vec2 window_point);
    void pointer_up(glm::vec2 window_point);
    [[nodiscard]] std::optional<glm::vec2> canvas_point(glm::vec2 window_point) const;
    // Tells the engine the window's shape and safe area, for layout and hit testing.
    void update_screen();
    // The safe area's insets on the screen canvas (left, top, right, bottom).
    [[nodiscard]] glm::vec4 screen_safe_inset() const;
    void stick(int& state, float value, FocusDirection negative, FocusDirection positive);
    void back_pressed();
    void window_changed(Uint8 what);
    // What is held down now, for the drivers: keys, the gamepad, pointers, the accelerometer.
    void sample_input();
    // A car is being driven: the arrows and space steer it instead of moving the menu focus.
    [[nodiscard]] bool driving() const;
    engine::Engine* engine() const { return runtime ? &runtime->engine() : nullptr; }
    // The advert in front, while one shows.
    [[nodiscard]] std::optional<AdvertOverlay::Shown> advert() const;
    void close_advert();
};

std::optional<AdvertOverlay::Shown> Frontend::Impl::advert() const {
    if (!runtime || !runtime->ads()) return std::nullopt;
    auto& showing = runtime->ads()->presenter().showing();
    if (showing.empty()) return std::nullopt;
    const double now = runtime->engine().time().unscaled_time();
    return AdvertOverlay::Shown{showing.front().advert, showing.front().closes_at - now, now - showing.front().shown_at,
                                runtime->prefs().read(saved_state::keys::newconsent) == 1};
}

void Frontend::Impl::close_advert() {
    if (auto shown = advert(); shown && AdvertOverlay::closable(*shown))
        runtime->ads()->presenter().close_front(AdvertOverlay::watched_to_end(*shown));
}

void Frontend::Impl::open() {
    // Say so at once when there is plainly no display (probing for one prints noise of its own).
    const bool driver_chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
#if !defined(__EMSCRIPTEN__)  // the page's canvas is always there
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
        for (int i = 0; i < SDL_NumSensors() && !accelerometer; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer = SDL_SensorOpen(i);
    }

    glm::ivec2 size = config.window_size.value_or(glm::ivec2(1280, 720));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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
    if (epoxy_gl_version() < 33) throw std::runtime_error("the OpenGL driver offers less than version 3.3");
#endif
    // Vsync where the driver has it; adaptive first, so a late frame tears instead of waiting a whole refresh.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (TTF_Init() == 0) ttf = true;
}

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
    return glm::clamp(e->ui_screen().safe_inset, glm::vec4(0), glm::vec4(0.4f)) * glm::vec4(screen, screen);
}

void Frontend::Impl::render(bool for_screenshot) {
    engine::Engine* e = engine();
    if (!e) return;
    const double wall0 = wall_ms(), cpu0 = FrameStats::thread_cpu_ms();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    update_screen();
    const glm::ivec4 area(0, 0, w, h);  // the 3D view and the canvas both cover the whole window

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int calls = scene->draw(*e, area);

    ButtonStates states;
    const auto shown = advert();
    engine::GameObject* focused = focus.visible() && !shown ? focus.focused(*e) : nullptr;
    if (pointer && !touch && !focused && !shown)
        if (auto p = canvas_point(*pointer)) states.hovered = FocusNavigator::button_at(*e, *p);
    if (focused) states.hovered = focused;
    if (down) states.pressed = pressed.get();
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
            UiQuad ring = *frame;
            ring.shape = UiShape::Outline;
            ring.param = 6;
            ring.half += glm::vec2(10);
            ring.radius = 16;
            ring.color = {1, 0.85f, 0.25f, 0.95f};
            list->quads().push_back(ring);
        }
    if (shown) AdvertOverlay::draw(*shown, *list, *atlas, ppu, list->screen(), screen_safe_inset());
    const double prepare = scene->prepare_ms() + (wall_ms() - ui0);
    calls += ui->draw(list->quads(), *atlas, area, list->screen());
    if (GLenum error = glGetError(); error != GL_NO_ERROR && !warned_gl_error) {
        warned_gl_error = true;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", error);
        runtime->log().warning(std::string("OpenGL reported error ") + code + " while drawing a frame");
    }
    if (!for_screenshot) {
        stats.add(e->active_scene_name(), calls, wall_ms() - wall0, FrameStats::thread_cpu_ms() - cpu0, prepare);
        SDL_GL_SwapWindow(window);
    }
}

void Frontend::Impl::back_pressed() {
    if (advert()) {
        close_advert();
        return;
    }
    if (auto* e = engine()) back.press(*e);
}

void Frontend::Impl::window_changed(Uint8 what) {
    engine::Engine* e = engine();
    if (!e) return;
    BackgroundChange change = background_change(what);
    if (change.paused) e->set_application_paused(*change.paused);
    if (change.muted) e->audio().set_muted(*change.muted);
}

void Frontend::Impl::pointer_down(glm::vec2 p) {
    pointer = p;
    down = true;
    pressed = nullptr;
    if (auto* e = engine())
        if (auto c = canvas_point(p)) pressed = FocusNavigator::button_at(*e, *c);
}

void Frontend::Impl::pointer_up(glm::vec2 p) {
    pointer = p;
    if (!down) return;
    down = false;
    engine::GameObject* was = pressed.get();
    pressed = nullptr;
    auto* e = engine();
    auto c = canvas_point(p);
    if (advert()) {
        if (!c) return;
        const glm::vec2 screen = engine::canvas_extent(UiDrawList::kReference, e->ui_screen().aspect);
        auto action = AdvertOverlay::press(*advert(), *c, screen, screen_safe_inset());
        if (action == AdvertOverlay::Action::Close) close_advert();
        if (action == AdvertOverlay::Action::Click) runtime->ads()->presenter().showing().front().listener->on_clicked();
        return;
    }
    // A click is a press and a release on the same button, as on a phone.
    if (e && c && was && FocusNavigator::button_at(*e, *c) == was) e->press_at(*c);
}

void Frontend::Impl::stick(int& state, float value, FocusDirection negative, FocusDirection positive) {
    int now = value < -0.6f ? -1 : value > 0.6f ? 1 : (std::abs(value) < 0.3f ? 0 : state);
    if (now != state && now != 0)
        if (auto* e = engine(); e && !advert()) focus.move(*e, now < 0 ? negative : positive);
    state = now;
}

void Frontend::Impl::handle(const SDL_Event& ev) {
    // An advert on screen takes the input: focus moves do nothing, confirm and back close it.
    const bool covered = advert().has_value();
    engine::Engine* e = covered ? nullptr : engine();
    switch (ev.type) {
        case SDL_QUIT:
            if (auto* q = engine()) q->quit();
            break;
        case SDL_KEYDOWN: {
            auto key = ev.key.keysym.sym;
            if (key == SDLK_F11 && !ev.key.repeat) {
                bool fs = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !ev.key.repeat) {
                back_pressed();
            } else if (driving()) {
                // The keys steer the car (sampled each frame); the HUD keeps its focus to itself.
            } else if (e && key == SDLK_LEFT) {
                focus.move(*e, FocusDirection::Left);
            } else if (e && key == SDLK_RIGHT) {
                focus.move(*e, FocusDirection::Right);
            } else if (e && key == SDLK_UP) {
                focus.move(*e, FocusDirection::Up);
            } else if (e && key == SDLK_DOWN) {
                focus.move(*e, FocusDirection::Down);
            } else if (e && key == SDLK_TAB) {
                focus.move(*e, (ev.key.keysym.mod & KMOD_SHIFT) ? FocusDirection::Left : FocusDirection::Right);
            } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) && !ev.key.repeat) {
                if (covered) close_advert();
                else if (e) focus.press(*e);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer = glm::vec2(ev.motion.x, ev.motion.y);
            touch = false;
            focus.hide();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            touch = false;
            focus.hide();
            pointer_down(glm::vec2(ev.button.x, ev.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            pointer_up(glm::vec2(ev.button.x, ev.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            glm::vec2 p(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
            if (ev.type == SDL_FINGERUP) fingers.erase(ev.tfinger.fingerId);
            else fingers[ev.tfinger.fingerId] = p;
            if (ev.type == SDL_FINGERDOWN && !finger) {
                finger = ev.tfinger.fingerId;
                touch = true;
                focus.hide();
                pointer_down(p);
            } else if (finger && *finger == ev.tfinger.fingerId) {
                if (ev.type == SDL_FINGERMOTION) {
                    pointer = p;
                } else {
                    pointer_up(p);
                    finger.reset();
                    pointer.reset();
                }
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE && !down) pointer.reset();
            window_changed(ev.window.event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) pads.push_back(p);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads.begin(); it != pads.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads.erase(it);
                    break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (covered && ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) close_advert();
            if (covered && (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B || ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK))
                back_pressed();
            if (!e) break;
            switch (ev.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: focus.move(*e, FocusDirection::Left); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: focus.move(*e, FocusDirection::Right); break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: focus.move(*e, FocusDirection::Up); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: focus.move(*e, FocusDirection::Down); break;
                case SDL_CONTROLLER_BUTTON_A: focus.press(*e); break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK: back_pressed(); break;
                default: break;
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            float v = static_cast<float>(ev.caxis.value) / 32767.0f;
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick(stick_x, v, FocusDirection::Left, FocusDirection::Right);
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick(stick_y, v, FocusDirection::Up, FocusDirection::Down);
            break;
        }
        default: break;
    }
}

Frontend::Frontend(FrontendConfig config) : impl_(std::make_unique<Impl>(std::move(config))) { impl_->open(); }

Frontend::~Frontend() { detach(); }

void Frontend::attach(Runtime& runtime) {
    detach();
    Impl& m = *impl_;
    engine::Log& log = runtime.log();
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
        impl_->turn_screen = turn;
        if (auto* engine = impl_->engine()) engine->set_application_paused(turn);
    }
    impl_->sample_input();
}

bool Frontend::Impl::driving() const {
    auto* e = engine();
    return e && e->find_object_of_type<vehicle::PlayerDriver>() != nullptr;
}

void Frontend::Impl::sample_input() {
    if (!runtime) return;
    engine::InputState& in = runtime->input();
    in.keys.clear();
    static constexpr std::pair<SDL_Scancode, const char*> kKeys[] = {
        {SDL_SCANCODE_UP, "Up"}, {SDL_SCANCODE_DOWN, "Down"}, {SDL_SCANCODE_LEFT, "Left"}, {SDL_SCANCODE_RIGHT, "Right"},
        {SDL_SCANCODE_W, "W"},   {SDL_SCANCODE_A, "A"},       {SDL_SCANCODE_S, "S"},       {SDL_SCANCODE_D, "D"},
        {SDL_SCANCODE_SPACE, "Space"}};
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    for (auto [code, name] : kKeys)
        if (held[code]) in.keys.insert(name);
    in.gamepad = {};
    if (!pads.empty()) {
        SDL_GameController* pad = pads.front();
        auto axis = [&](SDL_GameControllerAxis a) { return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f; };
        float steer = axis(SDL_CONTROLLER_AXIS_LEFTX);
        in.gamepad.connected = true;
        in.gamepad.steer = std::abs(steer) < 0.12f ? 0.0f : std::clamp(steer, -1.0f, 1.0f);
        in.gamepad.throttle = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.0f, 1.0f);
        in.gamepad.brake = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0f, 1.0f);
        in.gamepad.handbrake = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X) != 0;
    }
    in.pointers.clear();
    if (!advert()) {
        if (down && pointer && !touch)
            if (auto c = canvas_point(*pointer)) in.pointers.push_back(*c);
        for (auto& [id, p] : fingers)
            if (auto c = canvas_point(p)) in.pointers.push_back(*c);
    }
    in.hover.reset();
    if (auto* e = engine(); e && !advert()) {
        if (auto* focused = focus.visible() ? focus.focused(*e) : nullptr) {
            if (auto r = engine::ui_rect(*focused)) in.hover = r->center();
        } else if (pointer && !touch) {
            in.hover = canvas_point(*pointer);
        }
    }
    in.accelerometer.reset();
    float a[3];
    if (accelerometer && SDL_SensorGetData(accelerometer, a, 3) == 0) in.accelerometer = glm::vec3(a[0], a[1], a[2]);
    else if (!accelerometer) in.accelerometer = web::tilt();  // SDL's browser backend has no sensors
}

void Frontend::screenshot(const std::filesystem::path& file) {
    Impl& m = *impl_;
    if (!m.runtime) throw std::runtime_error("nothing to take a screenshot of yet");
    m.render(true);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.window, &w, &h);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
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
    impl_->config.safe_inset = glm::max(points, glm::vec4(0));
    impl_->update_screen();
}

BackButton& Frontend::back_button() { return impl_->back; }

std::string Frontend::frame_stats() const {
    // A clear re-rasterises the frame's texts and uploads the whole atlas: a slow frame when it happens.
    return impl_->stats.report() + "frame-stats text_atlas_clears=" +
           std::to_string(impl_->atlas ? impl_->atlas->clears() : 0) + "\n";
}

}  // namespace app
