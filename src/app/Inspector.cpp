/*
 * Turns a textual reference into a live engine value, prints such a value in a fixed form, and
 * calls a behaviour's handler with an argument read from text. A read goes through get, which
 * finds the starting object or field and then lets step eat the rest of the reference piece by
 * piece, with property answering the named members. A call shares only the first stage,
 * resolve_behaviour, and then converts the argument to the type the handler declares. Whatever
 * does not resolve ends in fail, which throws InspectError. Nothing is kept between calls but the
 * reference to the engine.
 */
#include "app/Inspector.h"

#include <cstdio>
#include <cstring>
#include <cmath>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiElements.h"
#include "vehicle/CarController.h"

namespace app {

using engine::Component;
using engine::GameObject;
using engine::Value;
using engine::ValueKind;

namespace {

[[noreturn]] void fail(const std::string& what) { throw InspectError(what); }

// Reads an identifier at the start of `s` (up to '.', '[' or the end) and drops it from `s`.
std::string take_name(std::string_view& s) {
    // With "items[2].x" this stops at n = 5, giving "items" and leaving "[2].x".
    std::size_t n = 0;
    while (n < s.size() && s[n] != '.' && s[n] != '[') ++n;
    std::string name(s.substr(0, n));
    s.remove_prefix(n);
    return name;
}

// Reads "[i]" at the start of `s`.
std::size_t take_index(std::string_view& s, std::string_view ref) {
    auto close = s.find(']');
    // Both tests must pass before the substr below: they put the bracket at 1 or later, so close -
    // 1 cannot wrap.
    if (!s.starts_with('[') || close == std::string_view::npos) fail("bad index in '" + std::string(ref) + "'");
    auto digits = s.substr(1, close - 1);
    const auto read = engine::read_number<std::size_t>(digits);
    if (!read) fail("bad index '" + std::string(digits) + "' in '" + std::string(ref) + "'");
    const std::size_t i = read.value;
    // For "[12].x" close is 3: the digits are the 2 characters from 1, and dropping 4 leaves ".x".
    s.remove_prefix(close + 1);
    return i;
}

// Lets a reference treat a component and the object it sits on alike: both lead to the GameObject.
// A null object falls through both casts, so callers get nullptr for it just as for a number or a
// list.
GameObject* object_of(const Value& v) {
    if (v.kind != ValueKind::Object) return nullptr;
    engine::Object* o = v.object.get();
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->game_object();
    return nullptr;
}

}  // namespace

std::string Inspector::format_number(double x) {
    if (x == 0) x = 0;  // no "-0"
    std::ostringstream s;
    // Six significant digits, not six decimals: 0.1f widened to double prints as 0.1, and 1234567
    // as 1.23457e+06.
    s.precision(6);
    s << x;
    return s.str();
}

// Newline and tab become two visible characters, and a quote or backslash gains a backslash, so a
// quote inside the text cannot be taken for the closing one.
std::string Inspector::quote(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        switch (c) {
            case '"': q += "\\\""; break;
            case '\\': q += "\\\\"; break;
            case '\n': q += "\\n"; break;
            case '\t': q += "\\t"; break;
            default: q += c;
        }
    }
    return q + "\"";
}

std::string Inspector::format(const Value& v) {
    auto vec = [](const glm::vec4& x, int n) {
        std::string s = "(";
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + format_number(x[i]);
        return s + ")";
    };
    switch (v.kind) {
        case ValueKind::None: return "null";
        case ValueKind::Bool: return v.b ? "true" : "false";
        case ValueKind::Int: return std::to_string(v.i);
        case ValueKind::Float: return format_number(v.f);
        case ValueKind::Text: return quote(v.text);
        case ValueKind::Enum: {
            const std::string* n = v.enum_info ? v.enum_info->name_of(v.i) : nullptr;
            return n ? *n : std::to_string(v.i);
        }
        case ValueKind::Vec2: return vec(v.v, 2);
        case ValueKind::Vec3: return vec(v.v, 3);
        case ValueKind::Color: return vec(v.v, 4);
        case ValueKind::List: {
            std::string s = "[";
            for (std::size_t i = 0; i < v.list.size(); ++i) s += (i ? ", " : "") + format(v.list[i]);
            return s + "]";
        }
        // An object prints as its state, not its identity: a bare path to a GameObject gives true
        // or false for its own active flag, whatever its parents are. Component comes last because
        // Text, Image and Button are components too and would otherwise print as class and path.
        case ValueKind::Object: {
            engine::Object* o = v.object.get();
            if (!o) return "null";
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->active_self() ? "true" : "false";
            if (auto* t = dynamic_cast<engine::Text*>(o)) return quote(t->text());
            if (auto* i = dynamic_cast<engine::Image*>(o))
                return vec(i->color(), 4) + " fill " + format_number(i->fill());
            if (auto* b = dynamic_cast<engine::Button*>(o)) return b->interactable ? "true" : "false";
            if (auto* c = dynamic_cast<Component*>(o))
                return std::string(c->class_name()) + " on " + c->game_object().path();
            return "object";
        }
        case ValueKind::Custom: return "(custom)";
    }
    return "?";
}

GameObject& Inspector::object(std::string_view path) const {
    GameObject* g = engine_.find_path(path);
    if (!g) fail("no object at path '" + std::string(path) + "'");
    return *g;
}

// Splits "/Canvas/Menu#Shop.items[2]" into the object /Canvas/Menu, the class Shop, the member
// items and the rest "[2]". The member may be a field, a handler or a property; get and call sort
// that out. Target::rest is a view into ref, so the caller's text must outlive the Target.
Inspector::Target Inspector::resolve_behaviour(std::string_view ref) const {
    Target t;
    std::string_view member_ref = ref;
    GameObject* on = nullptr;
    if (ref.starts_with('/')) {
        auto hash = ref.find('#');
        if (hash == std::string_view::npos) fail("'" + std::string(ref) + "' names no behaviour (PATH#Class.member)");
        on = &object(ref.substr(0, hash));
        member_ref = ref.substr(hash + 1);
    }
    auto dot = member_ref.find('.');
    if (dot == std::string_view::npos) fail("'" + std::string(ref) + "' names no member (Class.member)");
    std::string cls(member_ref.substr(0, dot));
    t.info = engine_.registry().find(cls);
    if (!t.info) fail("no class named '" + cls + "'");
    std::string_view rest = member_ref.substr(dot + 1);
    t.member = take_name(rest);
    t.rest = rest;
    if (t.member.empty()) fail("'" + std::string(ref) + "' names no member");
    const engine::FieldInfo* f = t.info->field(t.member);
    if (on) {
        t.component = on->find_component(cls);
        if (!t.component) fail("object '" + on->path() + "' has no " + cls);
    } else if (!(f && f->is_static)) {
        // Without a path the class must have exactly one live instance; with several, picking one
        // would make the answer depend on search order. A class-wide field skips this and leaves
        // component null.
        auto found = engine_.find_components(*t.info);
        if (found.empty()) fail("no live " + cls + " in the active scene or among the kept objects");
        if (found.size() > 1)
            fail(std::to_string(found.size()) + " live " + cls + " objects; name one with PATH#" + cls + "." + t.member);
        t.component = found.front();
    }
    return t;
}

// Answers one named member. A field registered by the component's own class is tried first and so
// hides a built-in property of the same name; after that the object's own state is asked, then the
// component the property belongs to, which need checks or reports as absent.
Value Inspector::property(const Value& from, const std::string& name, std::string_view ref) const {
    engine::Object* o = from.object.get();
    auto* comp = dynamic_cast<Component*>(o);
    GameObject* g = object_of(from);
    if (!g) fail("'" + std::string(ref) + "': ." + name + " of a value that is no object");
    if (comp) {
        if (auto* info = comp->class_info_if_any())
            if (const engine::FieldInfo* f = info->field(name)) return f->get(comp);
        if (name == "enabled") return Value::from(comp->enabled());
    }
    if (name == "active") return Value::from(g->active_self());
    if (name == "activeInHierarchy") return Value::from(g->active_in_hierarchy());
    if (name == "position") return Value::from(g->position());
    if (name == "euler") return Value::from(g->euler());
    if (name == "name") return Value::from(g->name());
    if (name == "tag") return Value::from(g->tag());
    // Passes the pointer through once it is known to be non-null, so the lines below can
    // dereference it in the same expression.
    auto need = [&](auto* c, const char* what) {
        if (!c) fail("'" + std::string(ref) + "': object '" + g->path() + "' has no " + what);
        return c;
    };
    if (name == "text") return Value::from(need(g->get_component<engine::Text>(), "Text")->text());
    if (name == "fill") return Value::from(need(g->get_component<engine::Image>(), "Image")->fill());
    if (name == "color") {
        if (auto* img = g->get_component<engine::Image>()) return Value::from(img->color());
        return Value::from(need(g->get_component<engine::Text>(), "Image or Text")->color);
    }
    if (name == "interactable") return Value::from(need(g->get_component<engine::Button>(), "Button")->interactable);
    if (name == "velocity") return Value::from(need(g->get_component<engine::Rigidbody>(), "Rigidbody")->velocity());
    if (name == "kinematic") return Value::from(need(g->get_component<engine::Rigidbody>(), "Rigidbody")->is_kinematic);
    if (name == "posehash") {
        // The exact bits of where the object is and how it is turned: equal runs print equal hashes.
        const glm::vec3 p = g->position();
        const glm::quat q = g->rotation();
        // Folds in 7 floats of 4 bytes each, xor then multiply, so the order of the bytes counts.
        // Shifting takes the low byte first whatever the machine's byte order. As bits are
        // compared, 0 and -0 hash differently.
        std::uint64_t h = 1469598103934665603ull;
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xff)) * 1099511628211ull;
        }
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        return Value::from(std::string(text));
    }
    if (name == "speed") return Value::from(need(g->get_component<vehicle::CarController>(), "CarController")->speed_kmh());
    // How many of a car's wheels touch something: none is a car in the air (jumps are timed by it).
    if (name == "wheelsdown")
        return Value::from(need(g->get_component<vehicle::CarController>(), "CarController")->wheels_on_ground());
    if (name == "enabled") fail("'" + std::string(ref) + "': objects have no .enabled; use PATH#Class.enabled");
    fail("'" + std::string(ref) + "': unknown member '" + name + "'");
}

// Takes one step off the front of rest and returns what it leads to. Each branch that returns has
// shortened rest, which is what ends the loop in get.
Value Inspector::step(const Value& from, std::string_view& rest, std::string_view ref) const {
    if (rest.starts_with('[')) {
        std::size_t i = take_index(rest, ref);
        if (from.kind != ValueKind::List) fail("'" + std::string(ref) + "': [" + std::to_string(i) + "] of a value that is no array");
        if (i >= from.list.size())
            fail("'" + std::string(ref) + "': index " + std::to_string(i) + " is out of range (the array has " +
                 std::to_string(from.list.size()) + " entries)");
        return from.list[i];
    }
    // Must come before the plain '.' case, which would read "child" as a member name. Dropping 6
    // characters removes ".child" and leaves the bracket for take_index.
    if (rest.starts_with(".child[")) {
        rest.remove_prefix(6);
        std::size_t i = take_index(rest, ref);
        GameObject* g = object_of(from);
        if (!g) fail("'" + std::string(ref) + "': .child of a value that is no object");
        if (i >= g->child_count())
            fail("'" + std::string(ref) + "': object '" + g->path() + "' has " + std::to_string(g->child_count()) +
                 " children, no child " + std::to_string(i));
        return Value::from_object(g->child(i));
    }
    if (rest.starts_with('.')) {
        rest.remove_prefix(1);
        std::string name = take_name(rest);
        if (name.empty()) fail("'" + std::string(ref) + "': empty member name");
        return property(from, name, ref);
    }
    // Left over when something follows a bracket directly, as the x in "items[0]x".
    fail("'" + std::string(ref) + "': cannot read '" + std::string(rest) + "'");
}

Value Inspector::get(std::string_view ref) const {
    if (ref.empty()) fail("empty reference");
    Value v;
    std::string_view rest;
    if (ref.starts_with('/') && ref.find('#') == std::string_view::npos) {
        // A bare path, maybe with steps. Names may hold dots, so take the longest prefix that is an object.
        auto last_slash = ref.rfind('/');
        GameObject* g = nullptr;
        // With "/Yard/Car.v2.speed" and an object named Car.v2, the whole text fails, then the cut
        // at the last dot finds it and leaves ".speed" as the rest.
        std::size_t cut = ref.size();
        while (true) {
            g = engine_.find_path(ref.substr(0, cut));
            if (g) break;
            auto dot = ref.substr(0, cut).rfind('.');
            // A dot before the last slash belongs to a parent's name, so there is nothing more to
            // cut.
            if (dot == std::string_view::npos || dot < last_slash) break;
            cut = dot;
        }
        if (!g) fail("no object at path '" + std::string(ref.substr(0, ref.find('.', last_slash))) + "'");
        v = Value::from_object(g);
        rest = ref.substr(cut);
    } else {
        Target t = resolve_behaviour(ref);
        const engine::FieldInfo* f = t.info->field(t.member);
        if (f) {
            // The component is null for a class-wide field named without a path; for other fields
            // resolve_behaviour has made sure of one.
            v = f->get(t.component);
        } else {
            if (t.info->handler(t.member)) fail("'" + std::string(ref) + "': " + t.member + " is a handler; use call");
            v = property(Value::from_object(t.component), t.member, ref);
        }
        rest = t.rest;
    }
    while (!rest.empty()) v = step(v, rest, ref);
    return v;
}

void Inspector::call(std::string_view ref, std::string_view arg) const {
    Target t = resolve_behaviour(ref);
    if (!t.rest.empty()) fail("'" + std::string(ref) + "': a handler reference ends at the handler's name");
    // Asks first for the handler that fits whether an argument was given. The second lookup goes
    // by name alone, so that the checks below can say an argument is missing or unwanted.
    const engine::HandlerInfo* h = t.info->handler(t.member, !arg.empty());
    if (!h) h = t.info->handler(t.member);
    if (!h) fail(t.info->name + " has no handler '" + t.member + "'");
    if (!t.component) fail("no live " + t.info->name);
    Value v;
    if (!h->arg) {
        if (!arg.empty()) fail(t.info->name + "." + t.member + " takes no argument");
    } else {
        if (arg.empty()) fail(t.info->name + "." + t.member + " takes " + h->arg->describe_with_article() + " argument");
        const auto& type = *h->arg;
        std::string text(arg);
        auto bad = [&] { fail("'" + text + "' is not " + type.describe_with_article() + " (argument of " + t.info->name + "." + t.member + ")"); };
        switch (type.kind) {
            case ValueKind::Int: {
                const auto x = engine::read_number<std::int32_t>(arg);
                if (!x) bad();
                v = Value::from(x.value);
                break;
            }
            case ValueKind::Float: {
                const auto x = engine::read_number<float>(arg);
                if (!x) bad();
                v = Value::from(x.value);
                break;
            }
            case ValueKind::Bool:
                if (arg != "true" && arg != "false") bad();
                v = Value::from(arg == "true");
                break;
            case ValueKind::Text:
                // The size test turns away a lone quote, which is both front and back and would
                // make size - 2 wrap. Two quotes are a valid empty text, while an empty arg means
                // no argument at all.
                if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') bad();
                v = Value::from(std::string(arg.substr(1, arg.size() - 2)));
                break;
            case ValueKind::Enum: {
                const int* x = type.enum_info->value_of(arg);
                if (!x) bad();
                v = Value::from_enum(type.enum_info, *x);
                break;
            }
            case ValueKind::Object: {
                GameObject& g = object(arg);
                engine::Object* picked = type.pick(g);
                if (!picked) fail("object '" + g.path() + "' has no " + type.ref_class);
                v = Value::from_object(picked);
                break;
            }
            default: fail(t.info->name + "." + t.member + " cannot be called from a script");
        }
    }
    engine_.call_handler(*t.component, *h, v);
}

}  // namespace app
