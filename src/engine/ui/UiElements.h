#pragma once
// The UI elements: a canvas with a fixed reference resolution, rectangles laid out on it, images,
// texts and buttons. The frontend draws them; presses reach them through Engine::press_at.
//
// Canvas coordinates are reference-resolution pixels with the origin at the top left and y down. The
// canvas keeps its reference scale on a screen of any shape and grows in the longer direction instead
// (1920 x 1080 becomes 2340 x 1080 on a 19.5:9 phone, 1920 x 1440 on a 4:3 tablet), so elements keep
// their size and hang from their anchors.
// An element's rectangle: its anchor is a point of the parent's rectangle (0..1 in each axis, default
// the centre), `position` moves the element's centre from that point and `size` is its size;
// `stretch` makes it fill the parent instead, `stretch_x` only across (a band over the whole width,
// its height, anchor and position down as they say). An object without a Rect covers its parent's
// rectangle. The canvas's own children anchor inside the screen's safe area (clear of a phone's notch and
// rounded corners); stretched ones still fill the whole canvas, and what they hold anchors inside the
// safe area too.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Value.h"

namespace engine {

// The shape of the screen the canvases cover: its width over its height, and the safe area's insets
// (left, top, right, bottom) as fractions of the screen's width and height.
struct UiScreen {
    float aspect = 16.0f / 9.0f;
    glm::vec4 safe_inset{0};
};

// The canvas size a reference resolution takes on a screen of the aspect: the reference grown in
// the longer direction. The reference itself for an aspect that is not a positive number.
[[nodiscard]] glm::vec2 canvas_extent(glm::vec2 reference, float aspect);

class Canvas final : public Component {
public:
    glm::vec2 reference{1920, 1080};
    std::int32_t sort_order = 0;
    // Its size on the engine's screen (the reference while not in an engine).
    [[nodiscard]] glm::vec2 extent() const;
    // The safe area's insets in canvas pixels (left, top, right, bottom).
    [[nodiscard]] glm::vec4 safe_inset() const;
};

class Rect final : public Component {
public:
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 position{0, 0};
    glm::vec2 size{100, 100};
    bool stretch = false;
    bool stretch_x = false;
};

struct UiRect {
    glm::vec2 min{0}, max{0};
    [[nodiscard]] glm::vec2 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] glm::vec2 size() const { return max - min; }
    [[nodiscard]] bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where an element lies and where its children hang from: the same as `rect` except on a canvas
// (its safe area) and on what stretches over one.
struct UiBox {
    UiRect rect, inner;
};
[[nodiscard]] UiBox canvas_box(const Canvas& canvas);
// The box of an element with the Rect (none: it covers its parent) under a parent's box.
[[nodiscard]] UiBox child_box(const UiBox& parent, const Rect* rect);

// An element's own scale and turn (its local scale x, y and Euler z, y down on the canvas), which act
// on it and its subtree about the centre of its rectangle. Drawing and hit testing both use it.
[[nodiscard]] glm::mat2 ui_scale_turn(const GameObject& object);

// An affine map of canvas points, p -> m p + t.
struct UiTransform {
    glm::mat2 m{1};
    glm::vec2 t{0};
    [[nodiscard]] glm::vec2 apply(glm::vec2 p) const { return m * p + t; }
    // The transform of a child whose own scale and turn are `local`, about the point `centre`.
    [[nodiscard]] UiTransform then(const glm::mat2& local, glm::vec2 centre) const {
        return {m * local, m * (centre - local * centre) + t};
    }
};

// The rectangle of a UI object on its canvas, before any scale or turn; none when it is not under a canvas.
[[nodiscard]] std::optional<UiRect> ui_rect(const GameObject& object);
// Where the object's scale and turn, and its parents', put it: the map from its laid-out rectangle to
// where it is drawn and touched. Identity when nothing is scaled or turned.
[[nodiscard]] UiTransform ui_transform(const GameObject& object);
[[nodiscard]] Canvas* canvas_of(const GameObject& object);

// A picture: a coloured (optionally rounded) rectangle, or a named sprite, filled up to `fill`.
class Image final : public Component {
public:
    [[nodiscard]] glm::vec4 color() const { return color_; }
    void set_color(glm::vec4 c) { color_ = c; }
    [[nodiscard]] float fill() const { return fill_; }
    void set_fill(float f);  // clamped to 0..1
    bool raycast = true;     // takes touches
    float corner_radius = 0;
    std::string sprite;      // a named picture of the frontend; empty for a plain shape
    // The skin's depth, in canvas units (all 0: flat): a soft shadow of this blur under the shape, a
    // darker edge this deep below it (a button's face goes down onto it while pressed), and the face's
    // shading from a lighter top to a darker bottom (0 to 1).
    float shadow = 0;
    float edge = 0;
    float gradient = 0;

private:
    friend void register_ui_classes(ClassRegistry&);
    glm::vec4 color_{1, 1, 1, 1};
    float fill_ = 1;
};

class Text final : public Component {
public:
    [[nodiscard]] const std::string& text() const { return text_; }
    void set_text(std::string t) { text_ = std::move(t); }
    std::int32_t font_size = 48;
    glm::vec4 color{1, 1, 1, 1};
    std::string align = "center";  // left, center, right
    bool bold = false;
    // Which face draws it: "" the plain one for small print, "display" the game's headline face (titles,
    // buttons, numbers), "icon" the icon font (the text is the icon's code point).
    std::string font;
    bool raycast = false;

private:
    friend void register_ui_classes(ClassRegistry&);
    std::string text_;
};

// Fades a whole subtree on screen: every image and text under it is drawn `alpha` times as opaque as
// its own colour says (colours themselves stay as set). Touches are not affected.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
};

// The way a panel leaves the screen: once it is switched off, the window keeps drawing its last look for
// `duration` seconds, shrinking towards `scale` and fading out. A look only: it is gone for touches at once.
class ExitAnimation final : public Component {
public:
    float duration = 0.2f;
    float scale = 0.85f;
};

// A pressable element. Its bindings run in order on a press while it is interactable.
class Button final : public Component {
public:
    struct Binding {
        Ref<Component> target;
        const HandlerInfo* handler = nullptr;
        Value arg;
        std::string label;  // "Main.selectLevel(4)" for messages
    };

    bool interactable = true;
    // Drawn greyed out while not interactable; off for a choice that cannot be pressed because it
    // is the one chosen.
    bool dim_when_off = true;
    std::vector<Binding> bindings;
    std::vector<std::function<void()>> listeners;  // added by code, run after the bindings

    // Runs the bindings and listeners (the engine's press does this after hit testing).
    void click();
};

void register_ui_classes(ClassRegistry& registry);

}  // namespace engine
