#pragma once
// The desktop frontend's inside, shared by its two files: Frontend.cpp opens the window and draws
// each frame; FrontendInput.cpp turns window, keyboard, pointer, touch and gamepad events into the
// engine's input. For those two files only.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/Runtime.h"
#include "app/frontend/AdvertOverlay.h"
#include "app/frontend/BackButton.h"
#include "app/frontend/FocusNavigator.h"
#include "app/frontend/FrameStats.h"
#include "app/frontend/Frontend.h"
#include "app/frontend/SceneRenderer.h"
#include "app/frontend/TextAtlas.h"
#include "app/frontend/UiDrawList.h"
#include "app/frontend/UiRenderer.h"
#include "engine/Engine.h"

namespace app {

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

}  // namespace app
