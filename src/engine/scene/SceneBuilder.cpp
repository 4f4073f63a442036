/*
 * Turns a scene file's JSON into objects and components in two passes. The first walks the tree,
 * checks keys and types, creates the objects and queues each component with its JSON; the second
 * sets the queued components' fields, when references to other objects can be resolved. The same
 * walk serves three uses: a plain load, a compile that fills `record`, and a build from a source,
 * where `lazy` leaves out deferred children. JSON nodes are identified by their address
 * throughout, so the document must stay alive and unchanged while a builder or its records point
 * into it.
 */
#include "engine/scene/SceneBuilder.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "engine/scene/SceneValues.h"

namespace engine::scene_detail {

std::unique_ptr<Scene> Builder::build(const json& doc, std::string scene_name) {
    // Set before anything can fail, because fail_at() searches this document for the place to
    // report.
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
    // Fields wait until the whole tree is built, since a reference may name an object that comes
    // later in the file. A build from a source looks paths up through its context, as some targets
    // may not be built yet.
    if (lazy) {
        apply_pending();
    } else {
        SceneResolver resolver(registry_, *scene);
        apply_pending(resolver);
    }
    if (progress_) progress_->store(1.0f);
    return scene;
}

void Builder::apply_pending(SceneResolver& resolver) {
    for (auto& p : pending_) {
        // The callback is replaced for each component, so that a reference is recorded as coming
        // from the object that holds that component.
        if (record)
            resolver.on_resolved = [this, from = p.object](std::string_view path, GameObject& to) {
                record->references.push_back({from, std::string(path), &to});
            };
        apply_fields(p, resolver);
    }
    pending_.clear();
}

// Gives the place of a node, such as "/objects/2/children/0/components/1", or an empty string when
// it is not found. It compares addresses, not values, because a file may hold several equal
// objects.
std::string Builder::pointer_to(const json& target) const {
    std::function<std::string(const json&, const std::string&)> search = [&](const json& list,
                                                                          const std::string& where) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& o = list[i];
            const std::string here = where + "/" + std::to_string(i);
            // Tested before the type check, so that an entry which is not an object can still be
            // located for its own error.
            if (&o == &target) return here;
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

// Uses its own stack instead of recursion, so a very deep file reaches the depth error rather than
// exhausting the call stack. Entries that are not objects are counted too; build_object() refuses
// them later.
std::size_t Builder::count(const json& objects) const {
    struct Level {
        const json* list;
        std::size_t next;
        std::string where;
    };
    std::vector<Level> stack{{&objects, 0, "/objects"}};
    std::size_t n = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.list->size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = level.next++;
        const json& o = (*level.list)[i];
        ++n;
        if (!o.is_object()) continue;
        auto c = o.find("children");
        if (c == o.end() || !c->is_array() || c->empty()) continue;
        // Made before push_back, which may move the stack's storage and leave `level` dangling.
        std::string where = level.where + "/" + std::to_string(i) + "/children";
        // The stack size is the depth of the object at hand, with roots at 1. Were the limit 2,
        // children of roots would pass and grandchildren would be refused; an empty "children"
        // list adds no level.
        if (stack.size() == max_scene_depth)
            fail(where + "/0", "objects nest deeper than " + std::to_string(max_scene_depth) + " levels");
        stack.push_back({&*c, 0, std::move(where)});
    }
    return n;
}

// A missing key gives the fallback, but a malformed value is an error that names its place.
glm::vec3 Builder::vec3_at(const json& o, const char* key, glm::vec3 fallback) const {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    try {
        return glm::vec3(vector_of(*it, 3, 3, "an array of 3 numbers"));
    } catch (const std::runtime_error& e) {
        fail_at(o, std::string("/") + key, e.what());
    }
}

std::unique_ptr<GameObject> Builder::build_object(const json& o) {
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
    // path() joins names with '/', so a name containing one would make paths ambiguous.
    if (name_text.find('/') != std::string::npos || name_text.find('#') != std::string::npos)
        fail_at(o, "/name", "an object name cannot contain '/' or '#'");
    auto obj = std::make_unique<GameObject>(name_text);
    if (auto t = o.find("tag"); t != o.end()) {
        if (!t->is_string()) fail_at(o, "/tag", "expected a text, found " + json_type_name(*t));
        obj->set_tag(t->get<std::string>());
    }
    if (auto a = o.find("active"); a != o.end()) {
        if (!a->is_boolean()) fail_at(o, "/active", "expected a boolean, found " + json_type_name(*a));
        // The object has no engine yet, so this only stores the flag and runs no hooks.
        obj->set_active(a->get<bool>());
    }
    bool deferred = false;
    if (auto d = o.find("deferred"); d != o.end()) {
        if (!d->is_boolean()) fail_at(o, "/deferred", "expected a boolean, found " + json_type_name(*d));
        deferred = d->get<bool>();
    }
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
    // Building takes the first nine tenths, so 50 of 200 objects show 0.225; build() stores 1
    // after the fields are set. In a lazy build() total_ stays 0 and nothing is reported until
    // then.
    if (progress_ && total_) progress_->store(0.9f * static_cast<float>(built_) / static_cast<float>(total_));
    const SceneSource::Deferred* held = nullptr;
    if (lazy) {
        const SceneSource& src = *lazy->source;
        // at() throws for an unlisted node, so `o` must belong to the source's own document and
        // not to another parse of the same text.
        if (deferred) held = &src.deferred.at(&o);
        // Noted before the children are built, so the entry exists while the walk goes on below
        // this object.
        if (held || src.named.count(&o)) lazy->built[&o] = obj.get();
    }
    if (auto ch = o.find("children"); ch != o.end()) {
        if (!ch->is_array()) fail_at(o, "/children", "expected an array of objects");
        for (std::size_t i = 0; i < ch->size(); ++i) {
            // A deferred object gets only its pinned children now. `pinned` is indexed by position
            // in the file's list, so the two must match in length and order.
            if (held && !held->pinned[i]) continue;
            if (record) {
                // This loop calls the overload without a parent argument, so the link has to be
                // recorded here.
                record->parent[&(*ch)[i]] = &o;
                record->index[&(*ch)[i]] = i;
            }
            obj->add_child(build_object((*ch)[i]));
        }
    }
    // From here on, the first call of children() on this object builds the ones left out above.
    if (held) obj->defer_children(deferred_children(o, *obj));
    return obj;
}

void Builder::build_component(GameObject& obj, const json& o, const json& c) {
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
        // A declared field takes precedence over a custom key of the same name. apply_fields()
        // relies on these checks and looks keys up again without testing for null.
        const FieldInfo* f = info->field(key);
        if (f && f->is_static) fail_at(c, "/" + key, type_name + "." + key + " is class-wide; a scene file cannot set it");
        if (!f && !info->custom_key(key)) fail_at(c, "/" + key, type_name + " has no field '" + key + "'");
        if (f && !f->set) fail_at(c, "/" + key, type_name + "." + key + " is read-only");
    }
    // The component holds its default values until apply_fields() runs; with no engine on the
    // object, nothing is notified of it before then.
    Component& comp = obj.add_component(info->create(), *info);
    if (auto e = c.find("enabled"); e != c.end()) {
        if (!e->is_boolean()) fail_at(c, "/enabled", "expected a boolean, found " + json_type_name(*e));
        comp.set_enabled(e->get<bool>());
    }
    // The component pointer stays valid because the object owns it through a unique_ptr, whose
    // target does not move when the list grows.
    pending_.push_back({&comp, &c, &o});
    if (record) record->components.emplace_back(&o, info);
}

void Builder::apply_fields(const PendingComponent& p, SceneResolver& resolver) {
    const ClassInfo& info = p.component->class_info();
    for (auto& [key, value] : p.data->items()) {
        if (key == "type" || key == "enabled") continue;
        try {
            if (const FieldInfo* f = info.field(key)) {
                f->set(p.component, json_to_value(value, f->type, resolver));
            } else {
                info.custom_key(key)->apply(*p.component, value, resolver);
            }
        } catch (const SceneError&) {
            // A SceneError already carries its file and place; wrapping it again would hide the
            // more exact place. Other exceptions get the place of this key.
            throw;
        } catch (const std::exception& e) {
            fail_at(*p.data, "/" + key, e.what());
        }
    }
    // Runs after all of this component's fields are set, so the check can compare them with each
    // other. Components later in the queue may still have their defaults.
    if (info.check) {
        try {
            info.check(*p.component);
        } catch (const FieldFault& e) {
            fail_at(*p.data, "/" + e.field(), e.what());
        }
    }
}

}  // namespace engine::scene_detail
