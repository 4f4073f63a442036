/*
 * Turns the active canvases into one flat list of quads, in drawing order. build empties the list
 * and walks each canvas from parent to child, passing transform, opacity and button tint down;
 * each object adds its shadow and edge, then its image, then its text, and its children follow on
 * top. What must outlast a frame, the depth of pressed buttons and the last quads of objects with
 * an exit animation, is kept between builds and moves on with each one. Quads from add_text go on
 * top and must be added after build, which would otherwise drop them.
 */
#include "app/frontend/UiDrawList.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace app {

namespace {

// The order of the tests is the priority: a button that is off ignores press and hover, and press
// beats hover. Off, pure red (1, 0, 0) has luma 0.3 and becomes about (0.41, 0.17, 0.17) at 60% of
// its alpha.
glm::vec4 tinted(glm::vec4 c, bool interactable, bool hovered, bool pressed) {
    if (!interactable) {
        float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        glm::vec3 grey = glm::mix(glm::vec3(c), glm::vec3(luma), 0.7f) * 0.8f;
        return {grey, c.a * 0.6f};
    }
    if (pressed) return {glm::vec3(c) * 0.75f, c.a};
    if (hovered) return {glm::mix(glm::vec3(c), glm::vec3(1), 0.15f), c.a};
    return c;
}

// Picks the one image that shows the button's state: its own, or else the first active direct
// child with an enabled image. Null means nothing is tinted; deeper descendants are not searched.
const engine::GameObject* target_graphic(const engine::GameObject& button) {
    if (auto* img = button.get_component<engine::Image>(); img && img->enabled()) return &button;
    for (auto& ch : button.children())
        if (ch->active_in_hierarchy())
            if (auto* img = ch->get_component<engine::Image>(); img && img->enabled()) return ch.get();
    return nullptr;
}

}  // namespace

void UiDrawList::build(const engine::Engine& engine, float pixels_per_unit, const ButtonStates& states,
                       TextPlacer* text) {
    // Only the results of the last build are dropped; exits_ and press_depth_ must survive, as
    // they compare this frame with the one before.
    quads_.clear();
    button_frames_.clear();
    pixels_per_unit_ = pixels_per_unit;
    screen_ = engine::canvas_extent(kReference, engine.ui_screen().aspect);
    // The same canvas order as hit testing.
    for (const engine::GameObject* g : engine.canvases()) {
        const auto& canvas = *g->get_component<engine::Canvas>();
        glm::vec2 extent = canvas.extent();
        // Also keeps the division below from dividing by zero.
        if (extent.x <= 0 || extent.y <= 0) continue;
        // A canvas of another reference is scaled onto the screen; both have the screen's shape.
        const float scale = screen_.x / extent.x;
        Xform xf;
        xf.m = glm::mat2(scale);
        walk(*g, engine::canvas_box(canvas), xf, scale, states, text, nullptr);
    }
    // After all canvases, so that things on their way out are drawn over what has taken their
    // place.
    add_exits();
}

void UiDrawList::add_exits() {
    const double now = clock_ ? clock_()
                              : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    for (auto it = exits_.begin(); it != exits_.end();) {
        Exit& e = it->second;
        // walk sets `seen` when it draws the object. Taking it back here makes the next build
        // prove it again; the first build that does not starts the exit.
        if (e.seen) {
            e.seen = false;
            ++it;
            continue;
        }
        if (e.started < 0) e.started = now;
        const float a = static_cast<float>((now - e.started) / std::max(e.duration, 0.01f));
        // A clock that went backwards gives a negative `a` and ends the exit too, instead of
        // drawing it larger than it was.
        if (a >= 1 || a < 0) {
            it = exits_.erase(it);
            continue;
        }
        // Fast at first, then slowing. Halfway through (a = 0.5) eased is 0.75, so with a scale of
        // 0.8 the quads are at 0.85 of their size and a quarter of their alpha.
        const float eased = 1 - (1 - a) * (1 - a);
        const float s = 1 - (1 - e.scale) * eased;
        // Copies each quad, so every frame starts from the stored state and the shrinking does not
        // pile up. The object itself is not touched, as it may be gone.
        for (UiQuad q : e.quads) {
            q.center = e.centre + (q.center - e.centre) * s;
            q.axis_x *= s;
            q.axis_y *= s;
            q.color.a *= 1 - eased;
            quads_.push_back(q);
        }
        ++it;
    }
}

void UiDrawList::walk(const engine::GameObject& g, const engine::UiBox& parent_box, const Xform& parent,
                      float text_scale, const ButtonStates& states, TextPlacer* text, const Tint* tint, float alpha) {
    if (!g.active_in_hierarchy()) return;
    if (auto* group = g.get_component<engine::CanvasGroup>(); group && group->enabled())
        alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    // Leaves before the object is marked as seen or its button frame is stored, so fading a group
    // to 0 also starts the exits below it and hides its buttons from frame_of.
    if (alpha <= 0) return;
    // An index, not a pointer, because quads_ may move in memory as it grows.
    const std::size_t first_quad = quads_.size();
    auto* exit = g.get_component<engine::ExitAnimation>();
    if (exit && !exit->enabled()) exit = nullptr;
    const bool is_canvas = g.get_component<engine::Canvas>() != nullptr;
    // build has already worked out a canvas's box and passes it in as parent_box.
    const engine::UiBox box = is_canvas ? parent_box : engine::child_box(parent_box, g.get_component<engine::Rect>());
    const engine::UiRect& rect = box.rect;
    Xform xf = parent;
    auto* button = g.get_component<engine::Button>();
    if (button && !button->enabled()) button = nullptr;
    const bool pressed = button && button->interactable && states.pressed == &g;
    auto* own_image = g.get_component<engine::Image>();
    if (own_image && !own_image->enabled()) own_image = nullptr;
    const bool has_edge = own_image && own_image->edge > 0;
    // A button with an edge goes down onto it while held and springs back over a few frames.
    float sink = 0;
    if (button && has_edge) {
        auto it = press_depth_.find(&g);
        const float before = it == press_depth_.end() ? 0.0f : it->second;
        // Counted in builds, not in seconds: after release the depth goes 0.55, 0.30, 0.17 and so
        // on, and drops below 0.02 at the seventh build. The entry is erased then, so the map
        // holds only buttons that are down or on their way up.
        sink = pressed ? 1.0f : before * 0.55f;
        if (sink < 0.02f) {
            sink = 0;
            if (it != press_depth_.end()) press_depth_.erase(it);
        } else {
            press_depth_[&g] = sink;
        }
    }
    glm::mat2 local = engine::ui_scale_turn(g);
    if (pressed && !has_edge) local *= 0.96f;
    if (local != glm::mat2(1)) {
        glm::vec2 c = rect.center();
        xf.m = parent.m * local;
        // Keeps the rect's centre in place while the object scales or turns around it. With a
        // scale of 0.96 and c = (100, 50), c - local * c is (4, 2), which puts c back at (100,
        // 50).
        xf.t = parent.m * (c - local * c) + parent.t;
    }
    // The shadow and the edge stay where they are; the face and what is on it go down.
    if (own_image && (own_image->shadow > 0 || has_edge)) add_depth(*own_image, rect, xf, own_image->color());
    if (sink > 0) xf.t += xf.m * glm::vec2(0, own_image->edge * sink);

    Tint own;
    if (button) {
        // `own` lives on this call's stack and the children are walked before it returns, so the
        // pointer stays valid. A button inside a button replaces the tint for its own subtree.
        // With dim_when_off unset, a button that is off keeps its normal look.
        own = {target_graphic(g), button->interactable || !button->dim_when_off, states.hovered == &g, pressed};
        tint = &own;
    }
    if (auto* img = g.get_component<engine::Image>(); img && img->enabled()) {
        glm::vec4 c = img->color();
        if (tint && tint->target == &g) c = tinted(c, tint->interactable, tint->hovered, tint->pressed);
        add_image(*img, rect, xf, c);
    }
    if (auto* t = g.get_component<engine::Text>(); t && t->enabled() && text)
        add_text_element(*t, rect, xf, text_scale, *text);
    // Stored after the sinking and scaling, so the frame follows the face as drawn.
    if (button) {
        UiQuad frame;
        frame.center = xf.apply(rect.center());
        frame.half = rect.size() * 0.5f;
        frame.axis_x = xf.m[0];
        frame.axis_y = xf.m[1];
        button_frames_[&g] = frame;
    }
    // Must come before the children: they get `alpha` passed down and apply it themselves, so
    // doing it afterwards would fade them twice (0.5 would become 0.25).
    if (alpha < 1)
        for (std::size_t i = first_quad; i < quads_.size(); ++i) quads_[i].color.a *= alpha;
    for (auto& ch : g.children()) walk(*ch, box, xf, text_scale, states, text, tint, alpha);
    // After the children, so the copy holds the whole subtree as it looked in this build.
    // Resetting `started` cancels an exit that was running when the object came back.
    if (exit) {
        Exit& e = exits_[&g];
        e.quads.assign(quads_.begin() + static_cast<std::ptrdiff_t>(first_quad), quads_.end());
        e.centre = xf.apply(rect.center());
        e.duration = exit->duration;
        e.scale = exit->scale;
        e.started = -1;
        e.seen = true;
    }
}

// Leaves `param` alone for an empty or unknown name. For arrows it is the direction, 0 to 3. An
// unknown name is reported once, not every frame.
UiShape UiDrawList::sprite_shape(const std::string& sprite, float& param) {
    static const std::map<std::string, std::pair<UiShape, float>, std::less<>> table{
        {"circle", {UiShape::Circle, 0}},     {"ring", {UiShape::Ring, 0}},
        {"star", {UiShape::Star, 0}},         {"arrow_left", {UiShape::Arrow, 0}},
        {"arrow_right", {UiShape::Arrow, 1}}, {"arrow_up", {UiShape::Arrow, 2}},
        {"arrow_down", {UiShape::Arrow, 3}},  {"lock", {UiShape::Lock, 0}},
        {"coin", {UiShape::Coin, 0}},         {"steering_wheel", {UiShape::SteeringWheel, 0}},
        {"frame", {UiShape::Outline, 6}},
    };
    if (sprite.empty()) return UiShape::RoundedRect;
    auto it = table.find(sprite);
    if (it == table.end()) {
        if (log_ && warned_sprites_.insert(sprite).second)
            log_->warning("no sprite named '" + sprite + "'; drawing a plain rectangle instead");
        return UiShape::RoundedRect;
    }
    param = it->second.second;
    return it->second.first;
}

void UiDrawList::add_depth(const engine::Image& image, const engine::UiRect& r, const Xform& xf, glm::vec4 color) {
    if (color.a <= 0 || image.fill() <= 0 || r.size().x <= 0 || r.size().y <= 0) return;
    const float radius = std::clamp(image.corner_radius, 0.0f, std::min(r.size().x, r.size().y) * 0.5f);
    if (image.shadow > 0) {
        UiQuad s;
        const float blur = image.shadow;
        s.center = xf.apply(r.center() + glm::vec2(0, image.edge + blur * 0.35f));
        // Grown by the blur on every side to give the soft border room. With an edge of 6 and a
        // blur of 20 the shadow's centre lies 13 units down.
        s.half = r.size() * 0.5f + glm::vec2(blur);
        s.axis_x = xf.m[0];
        s.axis_y = xf.m[1];
        s.color = {0, 0, 0, 0.38f * color.a};
        s.radius = radius;
        s.shape = UiShape::SoftShadow;
        s.param = blur;
        quads_.push_back(s);
    }
    // Added after the shadow and before the face, which covers all but the strip that sticks out
    // below.
    if (image.edge > 0) {
        UiQuad e;
        e.center = xf.apply(r.center() + glm::vec2(0, image.edge));
        e.half = r.size() * 0.5f;
        e.axis_x = xf.m[0];
        e.axis_y = xf.m[1];
        e.color = {glm::vec3(color) * 0.55f, color.a};
        e.radius = radius;
        e.fill = image.fill();
        quads_.push_back(e);
    }
}

void UiDrawList::add_image(const engine::Image& image, const engine::UiRect& r, const Xform& xf, glm::vec4 color) {
    if (color.a <= 0 || image.fill() <= 0) return;
    UiQuad q;
    q.center = xf.apply(r.center());
    q.half = r.size() * 0.5f;
    if (q.half.x <= 0 || q.half.y <= 0) return;
    q.axis_x = xf.m[0];
    q.axis_y = xf.m[1];
    q.color = color;
    q.radius = std::clamp(image.corner_radius, 0.0f, std::min(q.half.x, q.half.y));
    q.fill = image.fill();
    q.shape = sprite_shape(image.sprite, q.param);
    // `param` has a different meaning for each shape, so the gradient may only be written for
    // plain rectangles, including those standing in for unknown sprites.
    if (q.shape == UiShape::RoundedRect) q.param = std::clamp(image.gradient, 0.0f, 1.0f);
    quads_.push_back(q);
}

void UiDrawList::add_text_element(const engine::Text& t, const engine::UiRect& r, const Xform& xf, float text_scale,
                                  TextPlacer& text) {
    if (t.text().empty() || t.color.a <= 0) return;
    // Includes the canvas scale but not the object's own scale or turn, so an animated text keeps
    // asking for the same raster and is only stretched by its axes. At 1.5 pixels per unit and a
    // canvas scale of 2, a font size of 20 asks for 60 pixels.
    float units_to_px = pixels_per_unit_ * text_scale;
    TextAlign align = t.align == "left" ? TextAlign::Left : t.align == "right" ? TextAlign::Right : TextAlign::Center;
    const TextFont font = t.font == "display" ? TextFont::Display : t.font == "icon" ? TextFont::Icon : TextFont::Plain;
    TextPlacer::Request req{t.text(), std::max(1, static_cast<int>(std::lround(t.font_size * units_to_px))), t.bold,
                            std::max(1, static_cast<int>(std::floor(r.size().x * units_to_px))), align,
                            std::max(1, static_cast<int>(std::floor(r.size().y * units_to_px))), font};
    auto placed = text.place(req);
    if (!placed) return;
    glm::vec2 size = placed->pixels / units_to_px;  // in the canvas's own units
    glm::vec2 centre = r.center();
    // The quad is only as wide as the text, so alignment moves its centre: 40 units of text in a
    // box starting at 100 is centred on 120. Vertically it stays in the middle.
    if (align == TextAlign::Left) centre.x = r.min.x + size.x * 0.5f;
    if (align == TextAlign::Right) centre.x = r.max.x - size.x * 0.5f;
    UiQuad q;
    q.center = xf.apply(centre);
    q.half = size * 0.5f;
    q.axis_x = xf.m[0];
    q.axis_y = xf.m[1];
    q.color = t.color;
    q.shape = UiShape::Text;
    q.uv = placed->uv;
    quads_.push_back(q);
}

// Works in screen units without a canvas, hence the pixels_per_unit argument. False means the
// placer gave nothing and no quad was added.
bool UiDrawList::add_text(TextPlacer& text, std::string_view s, glm::vec2 center, float font_size, bool bold,
                          glm::vec4 color, float pixels_per_unit, float max_width) {
    auto placed = text.place({s, std::max(1, static_cast<int>(std::lround(font_size * pixels_per_unit))), bold,
                              std::max(1, static_cast<int>(max_width * pixels_per_unit)), TextAlign::Center});
    if (!placed) return false;
    UiQuad q;
    q.center = center;
    q.half = placed->pixels / pixels_per_unit * 0.5f;
    q.color = color;
    q.shape = UiShape::Text;
    q.uv = placed->uv;
    quads_.push_back(q);
    return true;
}

// None for a button that the last build did not reach, for instance an inactive one.
std::optional<UiQuad> UiDrawList::frame_of(const engine::GameObject& button) const {
    auto it = button_frames_.find(&button);
    if (it == button_frames_.end()) return std::nullopt;
    return it->second;
}

}  // namespace app
