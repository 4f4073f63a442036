#pragma once
// A scene object: a name, a tag, an active flag, a transform and components, in a tree.
//
// Positions are in world units; Euler angles are in degrees, applied in the order z, x, y (roll,
// pitch, heading) like the content tools expect. "World" values compose the parents' transforms.
// Setting a position or a rotation moves the rigid bodies and colliders of the subtree at once.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
struct ClassInfo;
class GameObject;

// The children of an object whose scene file marks it "deferred", kept back until first needed:
// until the object becomes active in the hierarchy, or its children are looked up. Until then only
// the children that something outside it refers to exist.
class DeferredChildren {
public:
    virtual ~DeferredChildren() = default;
    // Builds the children that are still missing and puts them in `parent`; returns the new ones.
    virtual std::vector<GameObject*> build(GameObject& parent) = 0;
    // False when no component of the class is among the children still to build.
    [[nodiscard]] virtual bool may_contain(const ClassInfo& info) const = 0;

protected:
    // `children`: the file's children in order, each either built now or one that exists already
    // (null: it is gone). Children added at run time stay after them.
    struct Slot {
        std::unique_ptr<GameObject> made;
        GameObject* existing = nullptr;
    };
    static void place(GameObject& parent, std::vector<Slot> children);
};

[[nodiscard]] glm::quat quat_from_euler(glm::vec3 euler_degrees);
[[nodiscard]] glm::vec3 euler_from_quat(glm::quat q);  // each angle in [0, 360)

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    [[nodiscard]] bool active_self() const { return active_self_; }
    [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Runs awake/on_enable/on_disable of the subtree's components at once when attached to an engine.
    void set_active(bool active);

    // --- tree ---
    [[nodiscard]] GameObject* parent() const { return parent_; }
    // Each of these builds deferred children first (see DeferredChildren).
    [[nodiscard]] std::size_t child_count() const { return children().size(); }
    [[nodiscard]] GameObject* child(std::size_t index) const;  // nullptr when out of range
    [[nodiscard]] std::span<const std::unique_ptr<GameObject>> children() const {
        if (deferred_) build_deferred_children();
        return children_;
    }
    [[nodiscard]] GameObject* find_child(std::string_view name) const;
    // Takes ownership; the child keeps its local transform. Safe from any hook: the engine walks
    // children by index, so a child added during a walk is simply visited too.
    GameObject& add_child(std::unique_ptr<GameObject> child);
    GameObject& create_child(std::string name);
    [[nodiscard]] std::unique_ptr<GameObject> detach_child(GameObject& child);
    // "/Root/Child/Grandchild"
    [[nodiscard]] std::string path() const;
    [[nodiscard]] GameObject& root();
    [[nodiscard]] bool is_descendant_of(const GameObject& ancestor) const;

    // --- components ---
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        c->frame_hooks_ = frame_hooks_of<T>();
        attach_component(std::move(c), std::type_index(typeid(T)));
        return ref;
    }
    // Adds a component made by the registry (its class info set); used by the scene loader.
    Component& add_component(std::unique_ptr<Component> component, const ClassInfo& info);
    template <class T>
    [[nodiscard]] T* get_component() const {
        // Most lookups are for a final class, where comparing the exact type says the same as a
        // cast and costs far less; this runs many times a frame.
        if constexpr (std::is_final_v<T>) {
            for (auto& c : components_) {
                const Component& held = *c;
                if (typeid(held) == typeid(T)) return static_cast<T*>(c.get());
            }
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] T* get_component_in_children() const {
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children())
            if (auto* t = ch->get_component_in_children<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] std::span<const std::unique_ptr<Component>> components() const { return components_; }
    [[nodiscard]] Component* find_component(std::string_view class_name) const;

    // --- transform ---
    [[nodiscard]] glm::vec3 local_position() const { return local_position_; }
    void set_local_position(glm::vec3 p);
    [[nodiscard]] glm::vec3 local_euler() const { return local_euler_; }
    void set_local_euler(glm::vec3 e);
    [[nodiscard]] glm::vec3 local_scale() const { return local_scale_; }
    void set_local_scale(glm::vec3 s) { local_scale_ = s; }

    [[nodiscard]] glm::vec3 position() const;
    void set_position(glm::vec3 world);
    [[nodiscard]] glm::quat rotation() const;
    void set_rotation(glm::quat world);
    [[nodiscard]] glm::vec3 euler() const { return euler_from_quat(rotation()); }
    void set_euler(glm::vec3 world_degrees) { set_rotation(quat_from_euler(world_degrees)); }
    [[nodiscard]] glm::mat4 local_matrix() const;
    [[nodiscard]] glm::mat4 world_matrix() const;
    [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    // --- engine bookkeeping ---
    [[nodiscard]] Engine* engine() const { return engine_; }
    [[nodiscard]] bool kept_across_loads() const { return kept_; }
    [[nodiscard]] bool destroy_pending() const { return destroy_pending_; }
    // Deferred children: set by the scene loader; true while some are not built yet.
    void defer_children(std::unique_ptr<DeferredChildren> deferred) { deferred_ = std::move(deferred); }
    [[nodiscard]] bool children_deferred() const { return deferred_ != nullptr; }

private:
    friend class Engine;
    friend class PhysicsWorld;
    friend class DeferredChildren;
    void build_deferred_children() const;
    void transform_changed(bool turned_only = false);
    void attach_component(std::unique_ptr<Component> c, std::type_index type);
    void refresh_active_flag_only(bool parent_active);

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // false until attached to an engine
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    glm::vec3 local_position_{0};
    glm::vec3 local_euler_{0};
    // quat_from_euler(local_euler_), worked out when first asked for after a change: positions ask
    // for it often, and objects turned every frame that nobody looks at (a car's wheels, headless) never.
    mutable glm::quat local_turn_{1, 0, 0, 0};
    mutable bool turn_stale_ = false;
    [[nodiscard]] const glm::quat& local_turn() const;
    glm::vec3 local_scale_{1};
    Engine* engine_ = nullptr;
    bool kept_ = false;
    bool destroy_pending_ = false;
    bool physics_in_subtree_ = false;  // a body or collider has been on this object or below it
    std::unique_ptr<DeferredChildren> deferred_;
};

}  // namespace engine
