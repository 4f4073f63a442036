/*
 * Computes where UI elements lie, runs button presses and makes the UI classes known to the
 * registry. Layout walks from an object up to its nearest Canvas, then applies each Rect on the
 * way back down, giving unscaled boxes. Scale and turn are kept apart from this: a second walk
 * combines them into one map about the centres of those boxes. Both are worked out afresh on each
 * call from the current components. Button bindings are checked and resolved when the scene's JSON
 * is applied, so a click only has to call them.
 */
#include "engine/ui/UiElements.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

Canvas* canvas_of(const GameObject& object) {
    for (const GameObject* g = &object; g; g = g->parent())
        if (auto* c = g->get_component<Canvas>()) return c;
    return nullptr;
}

glm::vec2 canvas_extent(glm::vec2 reference, float aspect) {
    // Written as !(aspect > 0) so that NaN is caught too. The checks on the reference keep the
    // divisions below away from zero.
    if (!(aspect > 0) || !std::isfinite(aspect) || reference.x <= 0 || reference.y <= 0) return reference;
    // A screen wider than the reference keeps the height and gains width, otherwise the reverse.
    // With a reference of 1000 x 500, aspect 3 gives 1500 x 500 and aspect 1 gives 1000 x 1000.
    if (aspect > reference.x / reference.y) return {reference.y * aspect, reference.y};
    return {reference.x, reference.x / aspect};
}

glm::vec2 Canvas::extent() const {
    return attached() ? canvas_extent(reference, engine().ui_screen().aspect) : reference;
}

glm::vec4 Canvas::safe_inset() const {
    if (!attached()) return glm::vec4(0);
    // At most 40% of the screen on a side, so a bad inset cannot fold the layout inside out.
    glm::vec4 f = glm::clamp(engine().ui_screen().safe_inset, glm::vec4(0), glm::vec4(0.4f));
    // NaN is unequal to itself, so a single NaN component drops all four insets.
    if (f != f) return glm::vec4(0);  // NaN
    glm::vec2 e = extent();
    // Left and right are fractions of the width, top and bottom of the height: 0.05 on the left of
    // a canvas 2340 wide is 117 pixels.
    return {f.x * e.x, f.y * e.y, f.z * e.x, f.w * e.y};
}

UiBox canvas_box(const Canvas& canvas) {
    glm::vec2 e = canvas.extent();
    glm::vec4 in = canvas.safe_inset();
    return {UiRect{{0, 0}, e}, UiRect{{in.x, in.y}, {e.x - in.z, e.y - in.w}}};
}

UiBox child_box(const UiBox& parent, const Rect* r) {
    // Passes on the parent's inner box along with its rectangle, which is how the safe area
    // reaches the children of a stretched element.
    if (!r || r->stretch) return parent;
    // In an inner box from (0, 0) to (1920, 1080), anchor (0.5, 0), position (0, 60) and size
    // (200, 100) give the centre (960, 60) and a rectangle from (860, 10) to (1060, 110).
    glm::vec2 centre = parent.inner.min + r->anchor * parent.inner.size() + r->position;
    UiRect rect{centre - r->size * 0.5f, centre + r->size * 0.5f};
    UiBox box{rect, rect};
    // Only the x range comes from the parent, separately for each box, so a band can span the
    // whole canvas while its children stay between the side insets.
    if (r->stretch_x) {
        box.rect.min.x = parent.rect.min.x;
        box.rect.max.x = parent.rect.max.x;
        box.inner.min.x = parent.inner.min.x;
        box.inner.max.x = parent.inner.max.x;
    }
    return box;
}

namespace {

std::optional<UiBox> ui_box(const GameObject& object) {
    // Looked for before the parent, so a canvas nested under another starts a layout of its own.
    // Reaching the top without finding one gives no box.
    if (auto* canvas = object.get_component<Canvas>()) return canvas_box(*canvas);
    if (!object.parent()) return std::nullopt;
    auto parent = ui_box(*object.parent());
    if (!parent) return std::nullopt;
    return child_box(*parent, object.get_component<Rect>());
}

}  // namespace

std::optional<UiRect> ui_rect(const GameObject& object) {
    auto box = ui_box(object);
    if (!box) return std::nullopt;
    return box->rect;
}

glm::mat2 ui_scale_turn(const GameObject& g) {
    if (g.get_component<Canvas>()) return glm::mat2(1);
    glm::vec3 s = g.local_scale();
    float a = glm::radians(g.local_euler().z);
    float c = std::cos(a), sn = std::sin(a);
    // y points down on the canvas, so a counter-clockwise turn on screen is (x, y) -> (x c + y s, -x s + y c).
    glm::mat2 rot(glm::vec2(c, -sn), glm::vec2(sn, c));
    // The scale acts first, along the element's own axes, and the turn after it; swapping them
    // would skew a turned element with unequal scales.
    return rot * glm::mat2(glm::vec2(s.x, 0), glm::vec2(0, s.y));
}

UiTransform ui_transform(const GameObject& g) {
    if (g.get_component<Canvas>() || !g.parent()) return {};
    UiTransform parent = ui_transform(*g.parent());
    glm::mat2 local = ui_scale_turn(g);
    // Spares the walk for the rectangle in the common case of no scale or turn.
    if (local == glm::mat2(1)) return parent;
    auto rect = ui_rect(g);
    // The centre is in laid-out coordinates, so the element's own change applies first and the
    // parent's map after it. Scaling by 2 about (100, 100) takes (110, 100) to (120, 100) before
    // the parent's map.
    return rect ? parent.then(local, rect->center()) : parent;
}

void Image::set_fill(float f) { fill_ = std::clamp(f, 0.0f, 1.0f); }

// Does not look at `interactable`; that is up to the caller. A binding whose target is gone is
// skipped and the rest still run. A button outside an engine calls its listeners directly and its
// bindings not at all.
void Button::click() {
    for (auto& b : bindings) {
        Component* target = b.target.get();
        if (!target) {
            if (attached()) engine().log().warning("button " + game_object().path() + ": the target of " + b.label + " is gone");
            continue;
        }
        if (attached()) engine().call_handler(*target, *b.handler, b.arg);
    }
    for (auto& l : listeners) {
        if (attached()) engine().guarded(this, "click listener", l);
        else l();
    }
}

namespace {

// "onClick": [ {"target": "/Menu", "component": "Main", "handler": "selectLevel", "arg": 4}, ... ]
void apply_bindings(Component& c, const nlohmann::json& j, SceneResolver& resolver) {
    // Valid only because this function is registered as a custom key of Button.
    auto& button = static_cast<Button&>(c);
    if (!j.is_array()) throw std::runtime_error("expected an array of bindings");
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto& b = j[i];
        std::string at = "binding " + std::to_string(i) + ": ";
        if (!b.is_object()) throw std::runtime_error(at + "expected {\"target\", \"component\", \"handler\", \"arg\"}");
        // Unknown keys are refused so that a misspelt "arg" is reported instead of being ignored.
        for (auto& [key, _] : b.items())
            if (key != "target" && key != "component" && key != "handler" && key != "arg")
                throw std::runtime_error(at + "unknown key '" + key + "'");
        auto str = [&](const char* key) {
            auto it = b.find(key);
            if (it == b.end() || !it->is_string()) throw std::runtime_error(at + "\"" + key + "\" must be a text");
            return it->get<std::string>();
        };
        GameObject* target = nullptr;
        try {
            target = &resolver.resolve(str("target"));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(at + e.what());
        }
        auto cls = str("component");
        auto handler_name = str("handler");
        Component* comp = target->find_component(cls);
        if (!comp) throw std::runtime_error(at + "object '" + target->path() + "' has no " + cls);
        auto arg = b.find("arg");
        // The first lookup also says whether an argument is given. The second goes by name alone,
        // so a handler whose argument does not match is reported below as that, not as missing.
        const HandlerInfo* h = comp->class_info().handler(handler_name, arg != b.end());
        if (!h) h = comp->class_info().handler(handler_name);
        if (!h) throw std::runtime_error(at + cls + " has no handler '" + handler_name + "'");
        Button::Binding binding;
        binding.target = comp;
        binding.handler = h;
        binding.label = cls + "." + handler_name;
        if (h->arg) {
            if (arg == b.end()) throw std::runtime_error(at + binding.label + " takes " + h->arg->describe_with_article() + " argument");
            try {
                // The argument follows the same rules as a field of that type, so a text given for
                // an integer ends in "expected an integer, found a text".
                binding.arg = json_to_value(*arg, *h->arg, resolver);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(at + "argument of " + binding.label + ": " + e.what());
            }
        } else if (arg != b.end()) {
            throw std::runtime_error(at + binding.label + " takes no argument");
        }
        // Added only once its checks have passed. When a later entry throws, the bindings before
        // it stay on the button.
        button.bindings.push_back(std::move(binding));
    }
}

}  // namespace

void register_ui_classes(ClassRegistry& registry) {
    registry.add<Canvas>("Canvas").field("reference", &Canvas::reference).field("sort_order", &Canvas::sort_order);
    registry.add<Rect>("Rect")
        .field("anchor", &Rect::anchor)
        .field("position", &Rect::position)
        .field("size", &Rect::size)
        .field("stretch", &Rect::stretch)
        .field("stretch_x", &Rect::stretch_x);

    auto image = registry.add<Image>("Image");
    image.field("raycast", &Image::raycast).field("corner_radius", &Image::corner_radius).field("sprite", &Image::sprite)
        .field("shadow", &Image::shadow).field("edge", &Image::edge).field("gradient", &Image::gradient);
    // The colour is private, so it is registered by hand with a getter and setter. The member read
    // from the Value (`v.v` here) must match the type given to type_of.
    image.info().fields.push_back(FieldInfo{
        "color", registry.type_of<glm::vec4>(), false,
        [](Component* c) { return Value::from(static_cast<Image*>(c)->color()); },
        [](Component* c, const Value& v) { static_cast<Image*>(c)->set_color(v.v); }});
    // Writes go through set_fill, so a value from outside 0..1 is clamped here too: 1.5 is stored
    // as 1.
    image.info().fields.push_back(FieldInfo{
        "fill", registry.type_of<float>(), false,
        [](Component* c) { return Value::from(static_cast<Image*>(c)->fill()); },
        [](Component* c, const Value& v) { static_cast<Image*>(c)->set_fill(v.f); }});

    auto text = registry.add<Text>("Text");
    text.field("font_size", &Text::font_size)
        .field("color", &Text::color)
        .field("align", &Text::align)
        .field("bold", &Text::bold)
        .field("font", &Text::font)
        .field("raycast", &Text::raycast);
    text.info().fields.push_back(FieldInfo{
        "text", registry.type_of<std::string>(), false,
        [](Component* c) { return Value::from(static_cast<Text*>(c)->text()); },
        [](Component* c, const Value& v) { static_cast<Text*>(c)->set_text(v.text); }});

    registry.add<CanvasGroup>("CanvasGroup").field("alpha", &CanvasGroup::alpha);
    registry.add<ExitAnimation>("ExitAnimation")
        .field("duration", &ExitAnimation::duration)
        .field("scale", &ExitAnimation::scale);

    // "onClick" is a custom key because its entries name objects and handlers that must be looked
    // up, which a plain field cannot express.
    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("dim_when_off", &Button::dim_when_off)
        .custom_key({"onClick", &apply_bindings});
}

}  // namespace engine
