#pragma once
// What a scene's classes need of the rest of their file, beyond their own fields: a level that can be
// finished, a body that has a size. Each class says so in a scene check (ClassInfo::scene_check),
// run on the file as read, once the loader has found everything else in it sound; the file is
// refused with the place and the fault, as for any other broken scene file.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class ClassRegistry;

// The scene file as read, for the scene checks: objects by path, with their place in the file.
class SceneDocument {
public:
    // An object of the file. Its place is worked out only when asked for (a check that passes needs
    // none), from its parent, which must outlive it: the walk's parents do, and `find` keeps its own.
    struct Object {
        const nlohmann::json* json = nullptr;
        bool flattened = false;  // it or a parent is scaled to 0 along some axis
        const Object* parent = nullptr;
        std::size_t index = 0;   // among its parent's children, or the file's roots
        std::shared_ptr<const Object> kept_parent;

        [[nodiscard]] std::string pointer() const;  // its place in the file, "/objects/5/children/2"
        [[nodiscard]] std::string path() const;     // its object path, "/Levels/Level3"
    };

    SceneDocument(const nlohmann::json& doc, std::string file) : doc_(doc), file_(std::move(file)) {}
    // None when no object has the path.
    [[nodiscard]] std::optional<Object> find(std::string_view path) const;
    // The child keeps a reference to `parent`.
    [[nodiscard]] static std::optional<Object> child(const Object& parent, std::string_view name);
    // The object's first component of `type`, as written; null when it has none.
    [[nodiscard]] static const nlohmann::json* component(const Object& object, std::string_view type);
    // Refuses the file: throws SceneError with the file, `pointer` and `fault`.
    [[noreturn]] void fail(const std::string& pointer, const std::string& fault) const;

    // Every object of the file, parents before their children.
    template <class F>
    void for_each_object(F&& visit) const {
        if (auto it = doc_.find("objects"); it != doc_.end() && it->is_array()) walk(*it, nullptr, visit);
    }

private:
    static Object make(const nlohmann::json& o, const Object* parent, std::size_t index);
    template <class F>
    static void walk(const nlohmann::json& list, const Object* parent, F& visit) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_object()) continue;
            const Object o = make(list[i], parent, i);
            visit(o);
            if (auto c = list[i].find("children"); c != list[i].end() && c->is_array()) walk(*c, &o, visit);
        }
    }

    const nlohmann::json& doc_;
    std::string file_;
};

// A component as written, for its class's scene check.
struct SceneComponent {
    const nlohmann::json& json;
    const SceneDocument::Object& owner;
    std::size_t index;  // among the owner's components

    [[nodiscard]] std::string pointer() const { return owner.pointer() + "/components/" + std::to_string(index); }
};

// Runs the scene check of every component's class over a file the loader has found sound; throws
// SceneError.
void check_scene_needs(const nlohmann::json& doc, const std::string& file, const ClassRegistry& registry);

}  // namespace engine
