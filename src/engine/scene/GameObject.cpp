/*
 * Keeps a tree of named objects in which a parent owns its children and components, and works out
 * world transforms by walking up to the root on each call. Local position, Euler angles and scale
 * are what is stored; the quaternion is a cache of the angles, and the world setters convert to
 * local values first. With an engine attached, it is told of activity changes, added children and
 * components, and moves or turns where physics is involved, after the object's own fields are
 * updated. Lookups through children() may first build deferred children; code that uses children_
 * directly does not.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

// For example (0, 90, 0) turns the forward axis (0, 0, 1) to (1, 0, 0).
glm::quat quat_from_euler(glm::vec3 e) {
    glm::vec3 r = glm::radians(e);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Roll first, then pitch, then heading.
    return qy * qx * qz;
}

static float wrap_degrees(float d) {
    // fmod keeps the sign of its input, so -450 gives -90 here and 270 after the next line.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0;  // keep a tiny negative rounding error from printing as 360
    return d;
}

glm::vec3 euler_from_quat(glm::quat q) {
    q = glm::normalize(q);
    // Inverse of qy * qx * qz: rotation matrix R = Ry Rx Rz.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; R(1,2) = -sin(x)
    float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, and asin would then return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The limit is a pitch of about 89.2 degrees. Beyond it both arguments of each atan2 below
    // shrink towards zero with cos(x), and their ratio would be mostly rounding noise.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the heading.
        y = std::atan2(-m[0][2], m[0][0]);
        // Only heading and roll combined can be told apart here, so (90, 50, 20) comes back as
        // about (90, 30, 0): other angles, same rotation.
        z = 0;
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)), wrap_degrees(glm::degrees(z))};
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go before children so that nothing of this object outlives its subtree's parts.
    components_.clear();
    children_.clear();
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (engine_) engine_->on_active_changed(*this);
}

// Walks children_ rather than children(), so refreshing the flags does not build deferred
// children.
void GameObject::refresh_active_flag_only(bool parent_active) {
    active_in_hierarchy_ = parent_active && active_self_;
    for (auto& c : children_) c->refresh_active_flag_only(active_in_hierarchy_);
}

GameObject* GameObject::child(std::size_t index) const {
    auto all = children();
    return index < all.size() ? all[index].get() : nullptr;
}

GameObject* GameObject::find_child(std::string_view name) const {
    for (auto& c : children())
        if (c->name_ == name) return c.get();
    return nullptr;
}

void GameObject::build_deferred_children() const {
    // Logically const: the children were always there, only not built yet.
    auto* self = const_cast<GameObject*>(this);
    // With deferred_ already null, children() inside the build returns the current list instead of
    // starting the build again. The local pointer keeps the builder alive until this call ends.
    auto deferred = std::move(self->deferred_);  // first, so that the build may look at the children
    std::vector<GameObject*> built = deferred->build(*self);
    if (engine_) engine_->on_children_built(*self, built);
}

// Puts the children in file order, then those the slots do not name. With B and X present and
// slots for a new A and the existing B, the result is A, B, X.
void DeferredChildren::place(GameObject& parent, std::vector<Slot> children) {
    std::vector<std::unique_ptr<GameObject>> before = std::move(parent.children_);
    parent.children_.clear();
    for (Slot& s : children) {
        if (s.made) {
            // The engine is not told here; build_deferred_children() reports the new objects
            // together once they are all in place.
            s.made->parent_ = &parent;
            parent.children_.push_back(std::move(s.made));
        } else if (s.existing) {
            auto it = std::find_if(before.begin(), before.end(), [&](auto& c) { return c.get() == s.existing; });
            if (it != before.end()) parent.children_.push_back(std::move(*it));
        }
    }
    // Entries moved out above are null now; what is left was added at run time and keeps its
    // order.
    for (auto& c : before)
        if (c) parent.children_.push_back(std::move(c));
}

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
    // The parent link and the list entry are both in place before on_attached, so the engine can
    // already walk up and down from the child.
    child->parent_ = this;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    if (engine_) engine_->on_attached(ref);
    return ref;
}

GameObject& GameObject::create_child(std::string name) { return add_child(std::make_unique<GameObject>(std::move(name))); }

// Searches direct children only and returns null for any other object. The caller becomes the
// owner, so dropping the result destroys the subtree. The local transform is kept, which means
// that world values change when the parent's transform is not the identity.
std::unique_ptr<GameObject> GameObject::detach_child(GameObject& child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == &child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = "/" + name_;
    for (auto* g = parent_; g; g = g->parent_) p = "/" + g->name_ + p;
    return p;
}

GameObject& GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool GameObject::is_descendant_of(const GameObject& ancestor) const {
    for (auto* g = this; g; g = g->parent_)
        if (g == &ancestor) return true;
    return false;
}

Component& GameObject::add_component(std::unique_ptr<Component> component, const ClassInfo& info) {
    component->class_info_ = &info;
    component->frame_hooks_ = info.frame_hooks;
    Component& ref = *component;
    component->owner_ = this;
    components_.push_back(std::move(component));
    if (engine_) engine_->on_component_added(ref);
    return ref;
}

// Serves the add_component template, which has set the frame hooks beforehand. Without an engine
// there is no registry to ask, so the class info stays null and find_component() passes over the
// component.
void GameObject::attach_component(std::unique_ptr<Component> c, std::type_index type) {
    const ClassInfo* info = nullptr;
    if (engine_) info = engine_->registry().find(type);
    c->class_info_ = info;
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (engine_) engine_->on_component_added(ref);
}

Component* GameObject::find_component(std::string_view class_name) const {
    for (auto& c : components_)
        if (c->class_info_ && c->class_info_->name == class_name) return c.get();
    return nullptr;
}

Object* detail::as_object(GameObject& g) { return &g; }

Component* detail::first_component(const GameObject& g, bool (*is_one)(const Component&)) {
    for (auto& c : g.components())
        if (is_one(*c)) return c.get();
    return nullptr;
}

const glm::quat& GameObject::local_turn() const {
    if (turn_stale_) {
        local_turn_ = quat_from_euler(local_euler_);
        turn_stale_ = false;
    }
    return local_turn_;
}

// A point is scaled first, then turned, then moved: with scale 2 and position (10, 0, 0), an
// unturned point (1, 0, 0) lands on (12, 0, 0).
glm::mat4 GameObject::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), local_position_);
    m *= glm::mat4_cast(local_turn());
    return glm::scale(m, local_scale_);
}

glm::mat4 GameObject::world_matrix() const {
    return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
}

// The object's own turn and scale cannot move its origin, so the parent's matrix is enough.
glm::vec3 GameObject::position() const {
    return parent_ ? glm::vec3(parent_->world_matrix() * glm::vec4(local_position_, 1)) : local_position_;
}

void GameObject::transform_changed(bool turned_only) {
    if (engine_ && physics_in_subtree_) engine_->on_transform_changed(*this, turned_only);
}

void GameObject::set_local_position(glm::vec3 p) {
    local_position_ = p;
    transform_changed();
}

void GameObject::set_local_euler(glm::vec3 e) {
    local_euler_ = e;
    turn_stale_ = true;
    transform_changed(true);
}

// Needs a parent matrix that can be inverted, so no zero scale above this object. Under an
// unturned parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as (2, 0, 0).
void GameObject::set_position(glm::vec3 world) {
    local_position_ = parent_ ? glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1)) : world;
    transform_changed();
}

glm::quat GameObject::rotation() const {
    glm::quat local = local_turn();
    return parent_ ? parent_->rotation() * local : local;
}

// The result is stored as Euler angles and the cached quaternion is rebuilt from them, so the
// angles are the one source for the local turn.
void GameObject::set_rotation(glm::quat world) {
    glm::quat local = parent_ ? glm::inverse(parent_->rotation()) * world : world;
    local_euler_ = euler_from_quat(local);
    turn_stale_ = true;
    transform_changed(true);
}

}  // namespace engine

