/*
 * Turns scene JSON into a tree of objects. A Builder first creates objects and components and
 * queues the components, then sets their fields, so that a path may name an object that comes
 * later in the file. compile_scene builds everything once and keeps what it learned in a
 * SceneSource; instantiate_scene builds from that source and leaves deferred children to
 * LazyChildren, which share one LazyContext per scene. JSON nodes are identified by their address
 * throughout, so a source's document must neither move nor change.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/JsonText.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneNeeds.h"

namespace engine {

using nlohmann::json;

// The message reads like "a.json: at /objects/0: fault", without the middle part when the place is
// empty. The base class is initialised before the members, so the texts are read before they are
// moved from.
SceneError::SceneError(std::string file, std::string where, std::string fault)
    : std::runtime_error(file + (where.empty() ? "" : ": at " + where) + ": " + fault),
      file_(std::move(file)), where_(std::move(where)), fault_(std::move(fault)) {}

namespace {

std::string json_type_name(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    // Integers count as numbers too, so this test has to come before the general one.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "an array";
    return "an object";
}

// Carries no place in the file; callers such as vec3_at() and apply_fields() catch it and add one.
[[noreturn]] void wrong(const json& j, std::string_view expected) {
    throw std::runtime_error("expected " + std::string(expected) + ", found " + json_type_name(j));
}

float number(const json& j) {
    if (!j.is_number()) wrong(j, "a number");
    const double x = j.get<double>();
    // Written as a negated comparison so that NaN is refused as well. 1e39 fits a double but not a
    // float and fails here, instead of becoming infinite in the cast.
    if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw std::runtime_error("number " + j.dump() + " is out of range");
    return static_cast<float>(x);
}

glm::vec4 vector_of(const json& j, std::size_t min, std::size_t max, std::string_view what) {
    if (!j.is_array() || j.size() < min || j.size() > max) wrong(j, what);
    // The last component starts at 1, so a colour given as [r, g, b] is opaque.
    glm::vec4 v(0, 0, 0, 1);
    for (std::size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i]);
    return v;
}

Value scalar_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    switch (type.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) wrong(j, "a boolean");
            return Value::from(j.get<bool>());
        case ValueKind::Int: {
            if (!j.is_number_integer()) wrong(j, "an integer");
            // Non-negative numbers are parsed as unsigned and have to be compared as such:
            // 18446744073709551615 read as a signed 64-bit integer would be -1 and pass the range
            // test.
            if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : j.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                             j.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
                throw std::runtime_error("integer " + j.dump() + " does not fit in 32 bits");
            return Value::from(static_cast<std::int32_t>(j.get<std::int64_t>()));
        }
        case ValueKind::Float: return Value::from(number(j));
        case ValueKind::Text:
            if (!j.is_string()) wrong(j, "a text");
            return Value::from(j.get<std::string>());
        case ValueKind::Enum: {
            if (!j.is_string()) wrong(j, "the name of a " + type.enum_info->name + " value");
            auto name = j.get<std::string>();
            const int* v = type.enum_info->value_of(name);
            if (!v) throw std::runtime_error("'" + name + "' is not a value of " + type.enum_info->name);
            return Value::from_enum(type.enum_info, *v);
        }
        case ValueKind::Vec2: return Value::from(glm::vec2(vector_of(j, 2, 2, "an array of 2 numbers")));
        case ValueKind::Vec3: return Value::from(glm::vec3(vector_of(j, 3, 3, "an array of 3 numbers")));
        case ValueKind::Color: return Value::from(vector_of(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]"));
        case ValueKind::Object: {
            if (j.is_null()) return Value::from_object(nullptr);
            if (!j.is_string()) wrong(j, "an object path");
            GameObject* target = resolver.find(j.get<std::string>());
            if (!target) return Value::from_object(nullptr);  // destroyed before a deferred part was built
            // Picks from the target what the field's type refers to; null means that the target
            // has no such thing.
            Object* picked = type.pick(*target);
            if (!picked)
                throw std::runtime_error("object '" + target->path() + "' has no " + type.ref_class);
            return Value::from_object(picked);
        }
        default: throw std::runtime_error("fields of this type cannot be set from a scene file");
    }
}

// A component whose fields are still to be set. It owns nothing: the component belongs to its
// object and the two nodes to the document, so both must live until apply_pending() has run.
struct PendingComponent {
    Component* component;
    const json* data;
    const json* object;  // the component's object in the file
};

// What compiling a file notes while it builds the whole scene once.
struct CompileRecord {
    // Leads from a built object back to its node, which turns a resolved reference into one
    // between nodes.
    std::unordered_map<const GameObject*, const json*> object_of;
    std::unordered_map<const json*, const json*> parent;
    std::unordered_map<const json*, std::size_t> index;  // among its parent's children
    std::vector<const json*> deferred;
    // The object's node and the class, one entry for each component built.
    std::vector<std::pair<const json*, const ClassInfo*>> components;
    // A path met while setting the fields of a component of `from`, and the object it led to. `to`
    // is valid only while the compiled scene exists.
    struct Reference {
        const json* from;
        std::string path;
        const GameObject* to;
    };
    std::vector<Reference> references;
};

}  // namespace

// What compiling learned about one file. Scenes built from it share it as const, and it holds the
// document so that the node addresses in its maps stay valid.
class SceneSource {
public:
    std::shared_ptr<const json> doc;
    std::string file;
    const ClassRegistry* registry = nullptr;
    std::unordered_map<std::string, const json*> targets;  // every path the file uses, and what it names
    // The nodes among the values of `targets`; a Builder registers the objects made from these so
    // that lookup() can find them.
    std::unordered_set<const json*> named;
    // Root objects have no entry, which is what ends the upward walks.
    std::unordered_map<const json*, const json*> parent;
    struct Deferred {
        std::vector<bool> pinned;  // children built with the scene: something outside refers into them
        std::unordered_set<const ClassInfo*> classes;  // of the components below
    };
    std::unordered_map<const json*, Deferred> deferred;

    [[nodiscard]] const json* parent_of(const json* o) const {
        auto it = parent.find(o);
        return it == parent.end() ? nullptr : it->second;
    }
};

namespace {

// One scene built from a source: the objects that paths name, and the deferred ones, as built so far.
struct LazyContext {
    std::shared_ptr<const SceneSource> source;
    // Holds named and deferred objects only. An entry whose Ref yields null is taken as an object
    // that was built and has since been destroyed.
    std::unordered_map<const json*, Ref<GameObject>> built;

    // Finds the object for a path, building deferred parts on the way. For /A/B/C with A and B
    // deferred and only A built, the first round builds B, the second finds B as the nearest
    // holder and builds C, and the third returns C. An unknown path throws, while an object that
    // is gone gives null.
    GameObject* lookup(std::string_view path) {
        auto it = source->targets.find(std::string(path));
        if (it == source->targets.end()) throw std::runtime_error("no object at path '" + std::string(path) + "'");
        const json* node = it->second;
        while (true) {
            if (auto b = built.find(node); b != built.end()) return b->second.get();
            // Among children not built yet: build those of the nearest deferred object above it.
            GameObject* holder = nullptr;
            // Deferred objects that are not built themselves are passed over, as they have no
            // GameObject to ask for children yet.
            for (const json* a = source->parent_of(node); a && !holder; a = source->parent_of(a)) {
                auto b = built.find(a);
                if (b != built.end() && source->deferred.count(a)) {
                    holder = b->second.get();
                    if (!holder) return nullptr;  // destroyed, with all below it
                }
            }
            // When the holder has already built its children and the node is still not registered,
            // another round would change nothing; returning here keeps the loop finite.
            if (!holder || !holder->children_deferred()) return nullptr;
            (void)holder->children();
        }
    }
};

// Builds objects from nodes in one of three modes: plain, compiling with `record`, or from a
// source with `lazy`. Only the last honours "deferred"; the other two build every child at once.
class Builder {
public:
    Builder(const std::string& file, const ClassRegistry& registry, std::atomic<float>* progress)
        : file_(file), registry_(registry), progress_(progress) {}

    CompileRecord* record = nullptr;     // compiling: note what the source needs
    std::shared_ptr<LazyContext> lazy;   // building from a source: defer what the file defers

    std::unique_ptr<Scene> build(const json& doc, std::string scene_name) {
        root_ = &doc;
        if (!doc.is_object()) fail("", "a scene file holds a JSON object with \"objects\"");
        for (auto& [key, _] : doc.items())
            if (key != "objects") fail("/" + key, "unknown key '" + key + "' (a scene file has only \"objects\")");
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) fail("/objects", "\"objects\" must be an array of objects");
        if (!lazy) total_ = count(*it);  // a source's file was counted (and its depth checked) once
        auto scene = std::make_unique<Scene>(std::move(scene_name));
        for (std::size_t i = 0; i < it->size(); ++i) {
            if (record) record->index[&(*it)[i]] = i;
            scene->roots().push_back(build_object((*it)[i], nullptr));
        }
        // Both ways run after the last object is made. The plain resolver walks the tree by name
        // through children(), which would build deferred parts, so a lazy build uses the path
        // table of its source instead.
        if (lazy) {
            apply_pending();
        } else {
            SceneResolver resolver(registry_, *scene);
            apply_pending(resolver);
        }
        if (progress_) progress_->store(1.0f);
        return scene;
    }

    std::unique_ptr<GameObject> build_object(const json& o, const json* parent) {
        if (record && parent) record->parent[&o] = parent;
        return build_object(o);
    }
    void set_root(const json& doc) { root_ = &doc; }

    void apply_pending() {
        SceneResolver resolver(registry_, [ctx = lazy](std::string_view path) { return ctx->lookup(path); });
        apply_pending(resolver);
    }

private:
    // Sets the queued fields in the order the components were built, an object's own before those
    // of its children. While compiling, the callback is replaced for each component so that a
    // reference is noted under the object it comes from.
    void apply_pending(SceneResolver& resolver) {
        for (auto& p : pending_) {
            if (record)
                resolver.on_resolved = [this, from = p.object](std::string_view path, GameObject& to) {
                    record->references.push_back({from, std::string(path), &to});
                };
            apply_fields(p, resolver);
        }
        pending_.clear();
    }

    [[noreturn]] void fail(const std::string& where, const std::string& fault) const {
        throw SceneError(file_, where.empty() ? "/" : where, fault);
    }
    // `rest` below the object or component `at`, whose place in the file is looked for only now:
    // a good file costs no strings of places.
    [[noreturn]] void fail_at(const json& at, const std::string& rest, const std::string& fault) const {
        fail(pointer_to(at) + rest, fault);
    }
    // Gives a place such as /objects/2/children/0/components/1. Nodes are compared by address, so
    // the target has to be part of the document at root_ and not a copy; otherwise the result is
    // empty.
    std::string pointer_to(const json& target) const {
        std::function<std::string(const json&, const std::string&)> search = [&](const json& list,
                                                                              const std::string& where) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const json& o = list[i];
                const std::string here = where + "/" + std::to_string(i);
                if (&o == &target) return here;
                // This also runs for files that turned out to be malformed, so each shape is
                // tested before it is entered.
                if (!o.is_object()) continue;
                if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
                    for (std::size_t k = 0; k < cs->size(); ++k)
                        if (&(*cs)[k] == &target) return here + "/components/" + std::to_string(k);
                if (auto ch = o.find("children"); ch != o.end() && ch->is_array()) {
                    std::string found = search(*ch, here + "/children");
                    if (!found.empty()) return found;
                }
            }
            return std::string();
        };
        auto it = root_ ? root_->find("objects") : json::const_iterator();
        return root_ && it != root_->end() && it->is_array() ? search(*it, "/objects") : std::string();
    }

    // Counts the objects, refusing a tree deeper than max_scene_depth before anything walks it
    // recursively (the builder, and the engine's walks of a hierarchy, go one call per level).
    std::size_t count(const json& objects) const {
        struct Level {
            const json* list;
            std::size_t next;
            std::string where;
        };
        // An explicit stack in place of recursion, because the depth of the file is not known to
        // be bounded yet.
        std::vector<Level> stack{{&objects, 0, "/objects"}};
        std::size_t n = 0;
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.list->size()) {
                stack.pop_back();
                continue;
            }
            // Advanced before the push below, which may reallocate the stack and leave `level`
            // dangling.
            const std::size_t i = level.next++;
            const json& o = (*level.list)[i];
            ++n;
            // Malformed entries are counted and passed over; build_object() reports them with a
            // proper message.
            if (!o.is_object()) continue;
            auto c = o.find("children");
            if (c == o.end() || !c->is_array() || c->empty()) continue;
            std::string where = level.where + "/" + std::to_string(i) + "/children";
            // The root list alone makes a stack of 1, so at this size the current object is on the
            // deepest level allowed and cannot have children.
            if (stack.size() == max_scene_depth)
                fail(where + "/0", "objects nest deeper than " + std::to_string(max_scene_depth) + " levels");
            stack.push_back({&*c, 0, std::move(where)});
        }
        return n;
    }

    // A missing key gives the fallback, but a present value of the wrong shape is an error,
    // reported at the key.
    glm::vec3 vec3_at(const json& o, const char* key, glm::vec3 fallback) const {
        auto it = o.find(key);
        if (it == o.end()) return fallback;
        try {
            return glm::vec3(vector_of(*it, 3, 3, "an array of 3 numbers"));
        } catch (const std::runtime_error& e) {
            fail_at(o, std::string("/") + key, e.what());
        }
    }

    // Makes one object with its components and children, recursing one call per level. Only the
    // transform, flags and texts are final on return; the component fields wait in pending_.
    std::unique_ptr<GameObject> build_object(const json& o) {
        if (!o.is_object()) fail_at(o, "", "expected an object, found " + json_type_name(o));
        static constexpr std::string_view known[] = {"name",  "tag",        "active",   "position", "euler",
                                                     "scale", "components", "children", "deferred"};
        for (auto& [key, _] : o.items()) {
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                fail_at(o, "/" + key, "unknown key '" + key + "' of a scene object");
        }
        auto name = o.find("name");
        if (name == o.end() || !name->is_string() || name->get<std::string>().empty())
            fail_at(o, "/name", "every object needs a non-empty \"name\" text");
        auto name_text = name->get<std::string>();
        // A '/' in a name would be taken for a separator by SceneResolver::walk(), and the object
        // could not be reached by path.
        if (name_text.find('/') != std::string::npos || name_text.find('#') != std::string::npos)
            fail_at(o, "/name", "an object name cannot contain '/' or '#'");
        auto obj = std::make_unique<GameObject>(name_text);
        if (auto t = o.find("tag"); t != o.end()) {
            if (!t->is_string()) fail_at(o, "/tag", "expected a text, found " + json_type_name(*t));
            obj->set_tag(t->get<std::string>());
        }
        if (auto a = o.find("active"); a != o.end()) {
            if (!a->is_boolean()) fail_at(o, "/active", "expected a boolean, found " + json_type_name(*a));
            // The new object has no engine yet, so this only stores the flag and runs no hooks.
            obj->set_active(a->get<bool>());
        }
        bool deferred = false;
        if (auto d = o.find("deferred"); d != o.end()) {
            if (!d->is_boolean()) fail_at(o, "/deferred", "expected a boolean, found " + json_type_name(*d));
            deferred = d->get<bool>();
        }
        // Noted before the components and children, while the object's address is already final:
        // it stays on the heap when its owner moves.
        if (record) {
            record->object_of[obj.get()] = &o;
            if (deferred) record->deferred.push_back(&o);
        }
        obj->set_local_position(vec3_at(o, "position", glm::vec3(0)));
        obj->set_local_euler(vec3_at(o, "euler", glm::vec3(0)));
        obj->set_local_scale(vec3_at(o, "scale", glm::vec3(1)));

        if (auto cs = o.find("components"); cs != o.end()) {
            if (!cs->is_array()) fail_at(o, "/components", "expected an array of components");
            for (std::size_t i = 0; i < cs->size(); ++i)
                build_component(*obj, o, (*cs)[i]);
        }
        ++built_;
        // Building takes the first 0.9 of the progress: 50 objects of 100 give 0.45. total_ stays
        // 0 when building from a source, which skips this and avoids a division by zero; build()
        // then reports 1 at the end.
        if (progress_ && total_) progress_->store(0.9f * static_cast<float>(built_) / static_cast<float>(total_));
        const SceneSource::Deferred* held = nullptr;
        if (lazy) {
            const SceneSource& src = *lazy->source;
            if (deferred) held = &src.deferred.at(&o);
            // Deferred objects are registered even when no path names them, since lookup() has to
            // find them as holders of children not yet built.
            if (held || src.named.count(&o)) lazy->built[&o] = obj.get();
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            if (!ch->is_array()) fail_at(o, "/children", "expected an array of objects");
            for (std::size_t i = 0; i < ch->size(); ++i) {
                // `pinned` is indexed by the position in the file, so a skipped child still
                // counts.
                if (held && !held->pinned[i]) continue;
                if (record) {
                    record->parent[&(*ch)[i]] = &o;
                    record->index[&(*ch)[i]] = i;
                }
                obj->add_child(build_object((*ch)[i]));
            }
        }
        // Comes after the pinned children are added, because they are handed over as the ones that
        // exist already.
        if (held) obj->defer_children(deferred_children(o, *obj));
        return obj;
    }

    std::unique_ptr<DeferredChildren> deferred_children(const json& o, GameObject& obj);

    // Checks the component's type and keys and creates it, but leaves the field values to
    // apply_fields(), which needs the other objects to exist.
    void build_component(GameObject& obj, const json& o, const json& c) {
        if (!c.is_object()) fail_at(c, "", "expected a component object, found " + json_type_name(c));
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) fail_at(c, "/type", "every component needs a \"type\" text");
        auto type_name = type->get<std::string>();
        const ClassInfo* info = registry_.find(type_name);
        if (!info) fail_at(c, "/type", "unknown component type '" + type_name + "'");
        if (!info->create) fail_at(c, "/type", "component type '" + type_name + "' cannot be created from a scene file");
        // Check the keys now so that a typo is reported before anything else of the file.
        for (auto& [key, _] : c.items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* f = info->field(key);
            if (f && f->is_static) fail_at(c, "/" + key, type_name + "." + key + " is class-wide; a scene file cannot set it");
            // A key is good if it is a registered field or one that the class handles itself; a
            // field of that name takes precedence in both passes.
            if (!f && !info->custom_key(key)) fail_at(c, "/" + key, type_name + " has no field '" + key + "'");
            if (f && !f->set) fail_at(c, "/" + key, type_name + "." + key + " is read-only");
        }
        Component& comp = obj.add_component(info->create(), *info);
        if (auto e = c.find("enabled"); e != c.end()) {
            if (!e->is_boolean()) fail_at(c, "/enabled", "expected a boolean, found " + json_type_name(*e));
            comp.set_enabled(e->get<bool>());
        }
        // Only now, with the keys checked, is the component queued; apply_fields() relies on that
        // and does not test the keys again.
        pending_.push_back({&comp, &c, &o});
        if (record) record->components.emplace_back(&o, info);
    }

    void apply_fields(const PendingComponent& p, SceneResolver& resolver) {
        const ClassInfo& info = p.component->class_info();
        for (auto& [key, value] : p.data->items()) {
            if (key == "type" || key == "enabled") continue;
            try {
                if (const FieldInfo* f = info.field(key)) {
                    f->set(p.component, json_to_value(value, f->type, resolver));
                } else {
                    // custom_key() was found non-null for this key in build_component(), so the
                    // result is used directly.
                    info.custom_key(key)->apply(*p.component, value, resolver);
                }
            } catch (const SceneError&) {
                // Such an error already names its place, for instance when resolving a path built
                // a deferred part that failed. SceneError is a runtime_error, so the general
                // handler would otherwise wrap it with a second place.
                throw;
            } catch (const std::exception& e) {
                fail_at(*p.data, "/" + key, e.what());
            }
        }
        // Runs once all fields of this component are set, so a check may compare one field with
        // another. The fault names the field to blame, which completes the place.
        if (info.check) {
            try {
                info.check(*p.component);
            } catch (const FieldFault& e) {
                fail_at(*p.data, "/" + e.field(), e.what());
            }
        }
    }

    // Held by reference, as is the registry, so both must outlive the builder.
    const std::string& file_;
    const json* root_ = nullptr;
    const ClassRegistry& registry_;
    std::atomic<float>* progress_;
    // Points into the document and at components owned by the objects built so far.
    std::vector<PendingComponent> pending_;
    std::size_t total_ = 0;
    std::size_t built_ = 0;
};

// The children of a deferred object, built from the source when first needed.
class LazyChildren final : public DeferredChildren {
public:
    // `object` is kept as a reference into the document, which stays alive through the context and
    // its source.
    LazyChildren(std::shared_ptr<LazyContext> ctx, const json& object, std::vector<Ref<GameObject>> pinned)
        : ctx_(std::move(ctx)), object_(object), pinned_(std::move(pinned)) {}

    // Makes the missing children and merges them with the pinned ones in file order. The parent
    // has already let go of this instance, so children() called on it meanwhile returns the list
    // as it stands and does not start a second build.
    std::vector<GameObject*> build(GameObject& parent) override {
        const SceneSource& src = *ctx_->source;
        const json& children = object_["children"];
        const auto& pinned = src.deferred.at(&object_).pinned;
        Builder builder(src.file, *src.registry, nullptr);
        builder.lazy = ctx_;
        builder.set_root(*src.doc);
        std::vector<Slot> slots;
        std::vector<GameObject*> made;
        // pinned_ holds only the pinned children, so it needs its own index: with flags [0, 1, 0,
        // 1], children 1 and 3 take pinned_[0] and pinned_[1].
        std::size_t next_pinned = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (pinned[i]) {
                // The pointer is null when the pinned child has been destroyed since; place() then
                // leaves the slot out.
                slots.push_back({nullptr, pinned_[next_pinned++].get()});
                continue;
            }
            auto child = builder.build_object(children[i], nullptr);
            // Taken before the move below; the object itself stays where it is on the heap.
            made.push_back(child.get());
            slots.push_back({std::move(child), nullptr});
        }
        place(parent, std::move(slots));
        builder.apply_pending();  // in the tree now, as a whole scene's objects are when their fields are set
        return made;
    }

    // Covers the classes of every component the file lists below the object, pinned children
    // included, so true is only a possibility. Classes are compared by address and must come from
    // the registry used for compiling.
    [[nodiscard]] bool may_contain(const ClassInfo& info) const override {
        return ctx_->source->deferred.at(&object_).classes.count(&info) != 0;
    }

private:
    std::shared_ptr<LazyContext> ctx_;
    const json& object_;
    std::vector<Ref<GameObject>> pinned_;  // the children built with the scene, in order
};

std::unique_ptr<DeferredChildren> Builder::deferred_children(const json& o, GameObject& obj) {
    std::vector<Ref<GameObject>> pinned;
    for (auto& c : obj.children()) pinned.emplace_back(c.get());  // no deferred children yet: nothing is built
    return std::make_unique<LazyChildren>(lazy, o, std::move(pinned));
}

}  // namespace

// For callers that cannot do without the object: a target that is gone becomes an error here,
// where find() returns null.
GameObject& SceneResolver::resolve(std::string_view path) const {
    GameObject* g = find(path);
    if (!g) throw std::runtime_error("the object at path '" + std::string(path) + "' is gone");
    return *g;
}

// With a lookup function the result may be null for a destroyed object; the walk either finds one
// or throws. on_resolved is called for objects found, not for null.
GameObject* SceneResolver::find(std::string_view path) const {
    GameObject* g = lookup_ ? lookup_(path) : &walk(path);
    if (g && on_resolved) on_resolved(path, *g);
    return g;
}

// Follows the path one name at a time. For /Root/Arm the first round matches "Root" among the
// roots, the second "Arm" among its children, and with no slash left that one is returned.
GameObject& SceneResolver::walk(std::string_view path) const {
    if (!path.starts_with('/') || path.size() < 2)
        throw std::runtime_error("'" + std::string(path) + "' is not an object path (they start with '/')");
    GameObject* found = nullptr;
    std::string_view rest = path.substr(1);
    while (true) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        GameObject* match = nullptr;
        auto consider = [&](GameObject& o) {
            if (o.name() != part) return;
            // All siblings are compared even after a match, so that a duplicate name is an error
            // and not a silent choice of the first. Duplicates that no path passes through do no
            // harm.
            if (match)
                throw std::runtime_error("path '" + std::string(path) + "' is ambiguous: two objects are named '" +
                                         std::string(part) + "' there; rename one");
            match = &o;
        };
        if (!found) {
            for (auto& o : scene_->roots()) consider(*o);
        } else {
            for (auto& o : found->children()) consider(*o);
        }
        if (!match) throw std::runtime_error("no object at path '" + std::string(path) + "'");
        found = match;
        if (slash == std::string_view::npos) return *found;
        rest = rest.substr(slash + 1);
    }
}

Value json_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    if (!type.is_list) return scalar_to_value(j, type, resolver);
    if (!j.is_array()) wrong(j, "an array");
    // The same type without the list flag, so entries keep the enumeration or class that the field
    // refers to.
    FieldType element = type;
    element.is_list = false;
    std::vector<Value> items;
    items.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            items.push_back(scalar_to_value(j[i], element, resolver));
        } catch (const std::runtime_error& e) {
            // Adds the position, giving texts like "entry 2: expected a number, found a text".
            throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return Value::from_list(std::move(items));
}

namespace {
// Turns parse errors into SceneError with file, place and fault kept apart, so that loading
// reports one kind of error.
json parse_scene_text(std::string_view text, const std::string& file_label) {
    try {
        return parse_json(text, file_label);
    } catch (const JsonError& e) {
        throw SceneError(e.file(), e.place(), e.fault());
    }
}
}  // namespace

// The parsed document ends with this call. That works because a plain build has no deferred
// children, so the Builder leaves nothing behind that refers to it.
std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file_label, std::string scene_name,
                                       const ClassRegistry& registry, std::atomic<float>* progress) {
    const json doc = parse_scene_text(text, file_label);
    return build_scene(doc, file_label, std::move(scene_name), registry, progress);
}

std::unique_ptr<Scene> build_scene(const nlohmann::json& doc, const std::string& file_label, std::string scene_name,
                                   const ClassRegistry& registry, std::atomic<float>* progress) {
    auto scene = Builder(file_label, registry, progress).build(doc, std::move(scene_name));
    // Comes after the build, which has by then refused files with a wrong structure.
    check_scene_needs(doc, file_label, registry);
    return scene;
}

// Returns the source and, when the file defers nothing, the scene already built, ready for use.
// With deferred parts the scene is null and instances come from instantiate_scene().
CompiledScene compile_scene(std::shared_ptr<const nlohmann::json> doc, const std::string& file_label,
                            std::string scene_name, const ClassRegistry& registry, std::atomic<float>* progress) {
    // Built whole once, which checks all of it, deferred parts too: a broken level is refused now.
    CompileRecord rec;
    Builder builder(file_label, registry, progress);
    builder.record = &rec;
    auto scene = builder.build(*doc, std::move(scene_name));
    check_scene_needs(*doc, file_label, registry);

    auto source = std::make_shared<SceneSource>();
    source->doc = doc;
    source->file = file_label;
    source->registry = &registry;
    source->parent = std::move(rec.parent);
    for (const json* d : rec.deferred) {
        auto ch = d->find("children");
        // One flag for each child in the file, all unset; the loop further down sets those that
        // must be built early.
        source->deferred[d].pinned.assign(ch == d->end() ? 0 : ch->size(), false);
    }
    struct Link {
        const json* from;
        const json* to;
    };
    std::vector<Link> links;
    for (auto& r : rec.references) {
        // Object addresses are turned into nodes here, while the scene that owns the objects still
        // exists.
        const json* to = rec.object_of.at(r.to);
        // A path used several times keeps its first entry; repeats lead to the same object.
        source->targets.emplace(r.path, to);
        source->named.insert(to);
        links.push_back({r.from, to});
    }
    const auto& index = rec.index;
    // Is the object built with the scene: no deferred object above it holds it back?
    auto eager = [&](const json* o) {
        // Climbs with `o` always the child of `a` on the way up, so index.at(o) is the slot in
        // that parent. One unpinned slot below a deferred object is enough to hold it back.
        for (const json* a = source->parent_of(o); a; o = a, a = source->parent_of(a)) {
            auto d = source->deferred.find(a);
            if (d != source->deferred.end() && !d->second.pinned[index.at(o)]) return false;
        }
        return true;
    };
    // What an object built with the scene refers to is built with it too, and so is everything on
    // the way there; that may make more referring objects eager, so go round until nothing changes.
    for (bool changed = !source->deferred.empty(); changed;) {
        changed = false;
        for (const Link& l : links) {
            // References out of a part that is held back pin nothing; LazyContext::lookup()
            // resolves them when that part is built.
            if (!eager(l.from)) continue;
            const json* o = l.to;
            // Goes all the way to the root, as several deferred objects may lie one above the
            // other and each has to let the target through.
            for (const json* a = source->parent_of(o); a; o = a, a = source->parent_of(a)) {
                auto d = source->deferred.find(a);
                if (d == source->deferred.end()) continue;
                auto slot = d->second.pinned.begin() + static_cast<std::ptrdiff_t>(index.at(o));
                if (!*slot) {
                    *slot = true;
                    changed = true;
                }
            }
        }
    }
    if (!source->deferred.empty()) {
        // A class is entered at every deferred object above the component, not just the nearest,
        // so that the outer ones can answer for nested parts as well.
        for (auto& [object, info] : rec.components)
            for (const json* a = source->parent_of(object); a; a = source->parent_of(a))
                if (auto d = source->deferred.find(a); d != source->deferred.end()) d->second.classes.insert(info);
        scene.reset();  // instances are built lazily
    }
    return {std::move(source), std::move(scene)};
}

// Each call gets its own LazyContext, so scenes made from one source do not see each other's
// objects. The deferred children share ownership of it and keep both context and source alive
// after this returns.
std::unique_ptr<Scene> instantiate_scene(const std::shared_ptr<const SceneSource>& source, std::string scene_name,
                                         std::atomic<float>* progress) {
    Builder builder(source->file, *source->registry, progress);
    builder.lazy = std::make_shared<LazyContext>();
    builder.lazy->source = source;
    return builder.build(*source->doc, std::move(scene_name));
}

std::shared_ptr<const nlohmann::json> parse_scene_file(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser unchanged, without newline translation on Windows.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(file.string(), "", "cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return std::make_shared<const json>(parse_scene_text(buffer.str(), file.string()));
}

std::unique_ptr<Scene> load_scene_file(const std::filesystem::path& file, std::string scene_name,
                                       const ClassRegistry& registry, std::atomic<float>* progress) {
    // The temporary document lives until the whole expression is done, which covers the build.
    return build_scene(*parse_scene_file(file), file.string(), std::move(scene_name), registry, progress);
}

// Only checks that the names are non-empty texts; whether the scene files exist shows when one is
// loaded. For levels/build.json the scene "Main" becomes levels/Main.scene.json.
SceneCatalog SceneCatalog::from_file(const std::filesystem::path& build_file) {
    std::ifstream in(build_file, std::ios::binary);
    if (!in) throw SceneError(build_file.string(), "", "cannot open the build list");
    std::stringstream text;
    text << in.rdbuf();
    const json doc = parse_scene_text(text.str(), build_file.string());
    auto it = doc.find("scenes");
    // An empty list is refused too, because the first entry serves as the start-up scene. find()
    // on a document that is not an object yields end(), so calling it before this test does no
    // harm.
    if (!doc.is_object() || it == doc.end() || !it->is_array() || it->empty())
        throw SceneError(build_file.string(), "/scenes", "expected a non-empty array of scene names");
    SceneCatalog catalog;
    auto dir = build_file.parent_path();
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto& n = (*it)[i];
        if (!n.is_string() || n.get<std::string>().empty())
            throw SceneError(build_file.string(), "/scenes/" + std::to_string(i), "expected a scene name");
        auto name = n.get<std::string>();
        catalog.scenes.emplace_back(name, dir / (name + ".scene.json"));
    }
    return catalog;
}

// Returns the first match, or null for an unknown name. The pointer leads into `scenes` and is
// good only until that list changes.
const std::filesystem::path* SceneCatalog::find(std::string_view name) const {
    for (auto& [n, p] : scenes)
        if (n == name) return &p;
    return nullptr;
}

std::string SceneCatalog::names() const {
    std::string s;
    for (auto& [n, _] : scenes) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace engine
