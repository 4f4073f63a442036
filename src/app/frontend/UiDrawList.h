#pragma once
// Turns the active canvases into a list of quads to draw, in the order hit testing uses (canvases by
// sort order, then each tree parent first), so what is drawn on top is what takes the touch.
//
// Images are rounded rectangles (corner_radius in canvas pixels) in their colour, cut off from the
// right by `fill` (horizontal fill from the left). An Image's `sprite` picks a shape drawn by the
// frontend instead: "circle", "ring", "star", "arrow_left", "arrow_right", "arrow_up", "arrow_down",
// "lock", "coin", "steering_wheel", "frame" (a rounded outline 6 units wide); an unknown name draws the plain rectangle, with one warning.
// Texts are centred vertically in their rectangle, aligned left, center or right, and wrapped at the
// rectangle's width.
// A button tints its target graphic (the Image on its object, else on its first child that has one):
// lighter while hovered or focused, darker and slightly smaller while pressed, grey and faded while
// not interactable. An Image with depth (shadow, edge, gradient) gets a soft shadow and a darker edge
// under its face, and the face is shaded; a pressed button with an edge goes down onto it (instead of
// shrinking) and springs back over a few frames once let go. An element's scale (x, y) and its z
// rotation (degrees, counter-clockwise) are
// applied around its centre, to its whole subtree: that is how tweens make panels pop and wheels turn.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Engine.h"
#include "engine/ui/UiElements.h"

namespace app {

enum class UiShape : std::int32_t {
    RoundedRect = 0, Text = 1, Circle = 2, Ring = 3, Star = 4, Arrow = 5, Lock = 6, Coin = 7,
    SteeringWheel = 8, Outline = 9, SoftShadow = 10,
};

// One quad in screen-canvas units (the 1920 x 1080 reference grown to the screen's shape, see
// engine::canvas_extent; origin top left, y down).
struct UiQuad {
    glm::vec2 center{0};
    glm::vec2 half{0};                           // half size along the quad's own axes
    glm::vec2 axis_x{1, 0}, axis_y{0, 1};        // the quad's axes (scale and rotation)
    glm::vec4 color{1};
    float radius = 0;                            // corner radius (RoundedRect, Outline)
    float fill = 1;                              // 0..1 from the left
    UiShape shape = UiShape::RoundedRect;
    float param = 0;                             // Arrow: direction 0 left, 1 right, 2 up, 3 down; Outline: width;
                                                 // RoundedRect: shading top to bottom; SoftShadow: blur
    glm::vec4 uv{0};                             // Text: the rectangle in the text atlas (u0, v0, u1, v1)
};

enum class TextAlign { Left, Center, Right };
// The faces a text is drawn in (engine::Text::font): plain, the display face, the icon font.
enum class TextFont { Plain, Display, Icon };

// Rasterises texts for the list (the frontend's font atlas; tests use a fake).
class TextPlacer {
public:
    struct Request {
        std::string_view text;
        int pixel_size;
        bool bold;
        int max_width;  // pixels; wider texts are wrapped at this width
        TextAlign align;
        int max_height = 0;  // pixels; taller texts are drawn smaller (see TextFit.h); 0: no limit
        TextFont font = TextFont::Plain;
    };
    struct Placed {
        glm::vec4 uv;       // where the rasterised text is in the atlas
        glm::vec2 pixels;   // its size
    };
    virtual ~TextPlacer() = default;
    // None when the text cannot be drawn (empty, or no font).
    virtual std::optional<Placed> place(const Request& request) = 0;
};

// The pointer's and the gamepad's effect on buttons.
struct ButtonStates {
    const engine::GameObject* hovered = nullptr;  // under the pointer, or focused by the gamepad
    const engine::GameObject* pressed = nullptr;  // held down
};

class UiDrawList {
public:
    explicit UiDrawList(engine::Log* log = nullptr) : log_(log) {}

    // Rebuilds the list. `pixels_per_unit`: drawable pixels per screen-canvas unit, for the size texts
    // are rasterised at.
    void build(const engine::Engine& engine, float pixels_per_unit, const ButtonStates& states, TextPlacer* text);

    [[nodiscard]] const std::vector<UiQuad>& quads() const { return quads_; }
    std::vector<UiQuad>& quads() { return quads_; }
    // Where a drawn button ended up (for the gamepad's focus ring).
    [[nodiscard]] std::optional<UiQuad> frame_of(const engine::GameObject& button) const;

    // Appends a text quad centred on `center` (used by overlays); false when it cannot be drawn.
    bool add_text(TextPlacer& text, std::string_view s, glm::vec2 center, float font_size, bool bold,
                  glm::vec4 color, float pixels_per_unit, float max_width = 1800);

    // The screen canvas of the last build, in its units: kReference grown to the screen's shape.
    [[nodiscard]] glm::vec2 screen() const { return screen_; }
    static constexpr glm::vec2 kReference{1920, 1080};

    // The clock that panels leaving the screen (ExitAnimation) are timed by, in seconds; the machine's
    // steady clock unless a test sets one.
    void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }

private:
    struct Xform {
        glm::mat2 m{1};
        glm::vec2 t{0};
        [[nodiscard]] glm::vec2 apply(glm::vec2 p) const { return m * p + t; }
    };
    struct Tint {
        const engine::GameObject* target = nullptr;  // the button's target graphic
        bool interactable = true, hovered = false, pressed = false;
    };
    void walk(const engine::GameObject& g, const engine::UiBox& parent_box, const Xform& parent, float text_scale,
              const ButtonStates& states, TextPlacer* text, const Tint* tint, float alpha = 1);
    void add_image(const engine::Image& image, const engine::UiRect& r, const Xform& xf, glm::vec4 color);
    // The shadow and the edge under an Image with depth; `lift`: how far its face is above the edge.
    void add_depth(const engine::Image& image, const engine::UiRect& r, const Xform& xf, glm::vec4 color);
    void add_text_element(const engine::Text& t, const engine::UiRect& r, const Xform& xf, float text_scale,
                          TextPlacer& text);
    UiShape sprite_shape(const std::string& sprite, float& param);

    engine::Log* log_;
    float pixels_per_unit_ = 1;
    glm::vec2 screen_ = kReference;
    std::vector<UiQuad> quads_;
    std::map<const engine::GameObject*, UiQuad> button_frames_;
    // How far down each button with an edge is (1 while held), easing back to 0 once released.
    std::map<const engine::GameObject*, float> press_depth_;
    // The last look of each panel with an exit animation, drawn shrinking and fading once it is gone.
    struct Exit {
        std::vector<UiQuad> quads;
        glm::vec2 centre{0};
        float duration = 0.2f, scale = 0.85f;
        double started = -1;  // when it went; < 0 while it is still shown
        bool seen = false;    // drawn in this build
    };
    void add_exits();
    std::map<const engine::GameObject*, Exit> exits_;
    std::function<double()> clock_;
    std::set<std::string, std::less<>> warned_sprites_;
};

}  // namespace app
