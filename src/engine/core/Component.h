#pragma once
// Base of everything attached to a scene object: the built-in elements (images, texts, buttons, audio
// sources, cameras) and the game's behaviours.
//
// Lifecycle, as the engine calls it (every hook runs on the main thread):
//   awake      once, when the object is first active in the hierarchy (at scene activation if it is
//              active then); before on_enable.
//   on_enable  each time the component becomes active and enabled; on_disable the reverse.
//   start      once, at the beginning of the first frame after the component was first enabled.
//   fixed_update / update / late_update   each frame while active and enabled, in the frame order.
//   on_trigger_enter / on_trigger_exit   after the fixed step in which a collider of a rigid body
//              began or stopped overlapping a trigger volume: called on the trigger's object and on
//              the body's object, each with the collider of the other side.
//   on_destroy once, at the end of the frame in which the object was destroyed (only if awake ran).
//   on_application_pause  when the application goes to the background (true: its window lost the
//              focus or was minimised, a phone's home key) and when it comes back (false); only
//              started components hear it.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Context;
class Engine;
class GameObject;
struct ClassInfo;

// The per-frame hooks, by the bit that says a class has its own: the engine calls a hook only on the
// components whose class overrides it, so the many that have none (meshes, colliders) cost nothing.
enum FrameHook : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllFrameHooks = 7 };

class Component;
template <class T>
[[nodiscard]] constexpr std::uint8_t frame_hooks_of() {
    using Hook = void (Component::*)();
    return (std::is_same_v<decltype(&T::fixed_update), Hook> ? 0 : kFixedUpdate) |
           (std::is_same_v<decltype(&T::update), Hook> ? 0 : kUpdate) |
           (std::is_same_v<decltype(&T::late_update), Hook> ? 0 : kLateUpdate);
}

class Component : public Object {
public:
    ~Component() override = default;

    [[nodiscard]] GameObject& game_object() const { return *owner_; }
    // What a component asks of the engine its object lives in (engine/Context.h); asserts that the
    // object has been attached.
    [[nodiscard]] Context& context() const;
    // The whole engine, for the engine's own parts and the frontend (engine/Engine.h).
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] bool attached() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    // Enabling or disabling calls on_enable / on_disable when the object is active in the hierarchy.
    void set_enabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    [[nodiscard]] bool is_active_and_enabled() const;

    [[nodiscard]] const ClassInfo& class_info() const { return *class_info_; }
    // None for a component of a class the registry does not know.
    [[nodiscard]] const ClassInfo* class_info_if_any() const { return class_info_; }
    [[nodiscard]] std::string_view class_name() const;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_destroy() {}
    virtual void on_application_pause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    bool enabled_ = true;
    // Lifecycle bookkeeping, owned by the engine.
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // on_enable has run and on_disable has not
    bool start_queued_ = false;
    int update_slot_ = -1;       // index in the engine's list of live components
    std::uint8_t frame_hooks_ = kAllFrameHooks;  // FrameHook bits of its class
    int hook_slots_[3] = {-1, -1, -1};           // index in the engine's list for each hook
};

}  // namespace engine
