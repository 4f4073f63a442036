#pragma once
// What a component may ask of the engine it lives in, beyond its own object: the services, the
// scenes, the other objects, physics, and work for the main thread. `Engine` (Engine.h) implements
// it; a component reaches it through `Component::context()`. The game's behaviours and the packages
// include only this header, so that they neither see nor rebuild with the engine's insides; the
// frontend, the tests and the engine's own parts, which run frames and build scenes, use Engine.h.
// Every call runs on the main thread except `post`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

class Analytics;
class AudioBackend;
class GameObject;
class Log;
class Network;
class PhysicsWorld;
class PrefStore;
class SceneLoad;
class Time;

enum class FramePhase { Physics, Tweens, Render };

class Context {
public:
    // --- services ---
    [[nodiscard]] virtual Time& time() = 0;
    [[nodiscard]] virtual const Time& time() const = 0;
    [[nodiscard]] virtual Log& log() const = 0;
    [[nodiscard]] virtual PrefStore& prefs() const = 0;
    [[nodiscard]] virtual Network& network() const = 0;
    [[nodiscard]] virtual Analytics& analytics() const = 0;
    [[nodiscard]] virtual AudioBackend& audio() const = 0;
    [[nodiscard]] virtual PhysicsWorld& physics() const = 0;
    // How far this frame's time has run into the next fixed step, 0 .. 1: moving bodies are drawn
    // that far between their last two steps, so that motion looks smooth at any frame rate.
    [[nodiscard]] virtual float fixed_step_fraction() const = 0;
    [[nodiscard]] virtual const std::string& app_identifier() const = 0;
    // Opens an http or https address in the browser; anything else is refused with an error line.
    virtual bool open_url(std::string_view url) = 0;
    // Further services for the layers above the engine (the Java bridge, advert settings, ...), by type.
    // The caller owns them; they must outlive the engine.
    template <class T>
    void provide(T& service) {
        provide_service(std::type_index(typeid(T)), &service);
    }
    template <class T>
    [[nodiscard]] T* find_service() const {
        return static_cast<T*>(service_of_type(std::type_index(typeid(T))));
    }
    // Asks the application to end after the current frame.
    virtual void quit() = 0;
    [[nodiscard]] virtual bool quit_requested() const = 0;

    // --- scenes ---
    // Loads a scene plainly: it replaces the active scene at the next frame. Failures (unknown name,
    // broken file) are logged as errors and return false; the active scene stays.
    virtual bool load_scene(std::string_view name) = 0;
    // Loads a scene in the background; set allow_activation(false) on the result to hold it back.
    // Never null: a failed load is returned in its failed state, with an error line logged.
    virtual std::shared_ptr<SceneLoad> load_scene_async(std::string_view name) = 0;
    [[nodiscard]] virtual const std::string& active_scene_name() const = 0;

    // --- objects ---
    // "/Root/Child" in the active scene or among the kept objects; nullptr when there is none.
    [[nodiscard]] virtual GameObject* find_path(std::string_view path) const = 0;
    // Destroys the object and its subtree at the end of the frame.
    virtual void destroy(GameObject& object) = 0;
    // Moves a root object out of its scene so that it survives scene loads.
    virtual void keep_across_loads(GameObject& object) = 0;
    // The components of objects active in the hierarchy, in tree order, until `fn` returns true.
    virtual void visit_active_components(const std::function<bool(Component&)>& fn) const = 0;
    // The first component of type T on an object that is active in the hierarchy.
    template <class T>
    [[nodiscard]] T* find_object_of_type() const {
        T* found = nullptr;
        visit_active_components([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) {
                found = t;
                return true;
            }
            return false;
        });
        return found;
    }
    // The element a click at the point would hit (topmost active element that takes touches;
    // reference resolution pixels, origin top left).
    [[nodiscard]] virtual GameObject* hit_test(glm::vec2 canvas_point) const = 0;

    // --- frames ---
    // The one thread-safe entry: runs `work` on the main thread at step 3 of a coming frame.
    virtual void post(std::function<void()> work) = 0;
    using SystemId = std::uint64_t;
    // A step run every frame in its phase, until removed.
    virtual SystemId add_system(FramePhase phase, std::function<void()> system) = 0;
    virtual void remove_system(SystemId id) = 0;

protected:
    Context() = default;
    ~Context() = default;  // never deleted through this interface
    Context(const Context&) = default;
    Context& operator=(const Context&) = default;
    virtual void provide_service(std::type_index type, void* service) = 0;
    [[nodiscard]] virtual void* service_of_type(std::type_index type) const = 0;
};

}  // namespace engine
