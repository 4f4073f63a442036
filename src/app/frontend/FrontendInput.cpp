/*
 * Turns SDL's window, keyboard, mouse, touch and gamepad input into engine input along two paths.
 * Events go one at a time through handle, which moves the menu focus, presses buttons, goes back
 * or tells the engine that the window changed. Held input goes through sample_input, which
 * rebuilds the runtime's input state from scratch, partly from the pointer, finger and pad state
 * that the events left behind. The mouse and one leading finger share the same pointer and press
 * state, so a click works alike for both. An advert in front is asked first on both paths, and
 * while it shows, clicks, confirm and back go to it instead of the game.
 */
#include "app/frontend/FrontendImpl.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "app/AdServices.h"
#include "app/Runtime.h"
#include "app/frontend/ScreenFit.h"
#include "app/frontend/WebPage.h"
#include "app/frontend/WindowBackground.h"
#include "vehicle/PlayerDriver.h"

namespace app {

// One back press does one thing: with an advert up it closes the advert and the game's own back
// button is not reached.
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
    // Both fields are optional, so a window event that says nothing about pausing or sound leaves
    // that setting as it was.
    if (change.paused) e->set_application_paused(*change.paused);
    if (change.muted) e->audio().set_muted(*change.muted);
}

void Frontend::Impl::pointer_down(glm::vec2 p) {
    pointer = p;
    down = true;
    // Cleared first, so a press that hits no button, or has no canvas point, cannot pair its
    // release with the button of an earlier press.
    pressed = nullptr;
    if (auto* e = engine())
        if (auto c = canvas_point(p)) pressed = FocusNavigator::button_at(*e, *c);
}

void Frontend::Impl::pointer_up(glm::vec2 p) {
    pointer = p;
    // A release whose press was never taken here, such as one begun outside the window, must not
    // click.
    if (!down) return;
    down = false;
    // The press state is taken and cleared before the branches below, so each early return leaves
    // it ready for the next press.
    engine::GameObject* was = pressed.get();
    pressed = nullptr;
    auto* e = engine();
    auto c = canvas_point(p);
    // The advert is asked at release and takes the whole click, so nothing beneath it is pressed
    // even if the press began on a game button.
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

// Makes single focus steps out of an analogue axis, with a gap between the push and release
// thresholds so that jitter does not repeat them. Pushing to 0.7 gives state 1 and one move;
// easing to 0.45 keeps 1 and does nothing; 0.25 gives 0; a new push past 0.6 moves again. The
// state is kept up to date under an advert too, so a stick still held when the advert closes makes
// no late move.
void Frontend::Impl::stick(int& state, float value, FocusDirection negative, FocusDirection positive) {
    int now = value < -0.6f ? -1 : value > 0.6f ? 1 : (std::abs(value) < 0.3f ? 0 : state);
    if (now != state && now != 0)
        if (auto* e = engine(); e && !advert()) focus.move(*e, now < 0 ? negative : positive);
    state = now;
}

void Frontend::Impl::handle(const SDL_Event& ev) {
    // An advert on screen takes the input: focus moves do nothing, confirm and back close it.
    const bool covered = advert().has_value();
    // Null under an advert, which switches off the focus moves and presses below that test it. It
    // is fixed for the whole event, so the press that closes an advert does not also press the
    // focused button behind it.
    engine::Engine* e = covered ? nullptr : engine();
    switch (ev.type) {
        case SDL_QUIT:
            if (auto* q = engine()) q->quit();
            break;
        case SDL_KEYDOWN: {
            auto key = ev.key.keysym.sym;
            if (key == SDLK_F11 && !ev.key.repeat) {
                // The desktop fullscreen value contains the plain fullscreen bit, so testing for
                // any shared bit recognises both modes.
                bool fs = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !ev.key.repeat) {
                // Tested before driving, so back and F11 still work at the wheel. Key repeats are
                // ignored for them, while a held arrow goes on moving the focus.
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
            // SDL also sends touches as made-up mouse events. The finger cases handle the real
            // ones, so these are dropped here and below or each tap would count twice.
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
            // Finger positions come as fractions of the window, so 0.5 across a 1280-point width
            // becomes 640, the same units as the mouse.
            glm::vec2 p(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
            if (ev.type == SDL_FINGERUP) fingers.erase(ev.tfinger.fingerId);
            else fingers[ev.tfinger.fingerId] = p;
            // The first finger down leads the pointer until it lifts. Later ones are only tracked
            // in fingers, so a second thumb on a held control cannot disturb the click.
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
                    // A lifted finger is no longer anywhere, so no position may stay behind,
                    // unlike a mouse after its release.
                    pointer.reset();
                }
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // During a drag the position is kept, so a button held while leaving the window still
            // has its pointer.
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE && !down) pointer.reset();
            window_changed(ev.window.event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) pads.push_back(p);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads.begin(); it != pads.end(); ++it) {
                // An added event carries a device index but a removed one carries an instance id,
                // hence the lookup through the joystick. The loop must stop after the erase, which
                // invalidates the iterator.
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
    // Reset first, so unplugging the last pad cannot leave its throttle or steering held.
    in.gamepad = {};
    if (!pads.empty()) {
        SDL_GameController* pad = pads.front();
        auto axis = [&](SDL_GameControllerAxis a) { return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f; };
        float steer = axis(SDL_CONTROLLER_AXIS_LEFTX);
        in.gamepad.connected = true;
        // Small readings near the centre count as 0 so that a resting stick does not steer. The
        // clamp matters at full left, where -32768 / 32767 falls just below -1.
        in.gamepad.steer = std::abs(steer) < 0.12f ? 0.0f : std::clamp(steer, -1.0f, 1.0f);
        in.gamepad.throttle = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.0f, 1.0f);
        in.gamepad.brake = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0f, 1.0f);
        in.gamepad.handbrake = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X) != 0;
    }
    in.pointers.clear();
    if (!advert()) {
        // A touch is left out here because its finger is already in the map below and would be
        // listed twice.
        if (down && pointer && !touch)
            if (auto c = canvas_point(*pointer)) in.pointers.push_back(*c);
        for (auto& [id, p] : fingers)
            if (auto c = canvas_point(p)) in.pointers.push_back(*c);
    }
    in.hover.reset();
    if (auto* e = engine(); e && !advert()) {
        // A visible focus wins over the mouse, and the centre of its button stands in for the
        // pointer. A touch gives no hover.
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

}  // namespace app
