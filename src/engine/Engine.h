#pragma once
// The engine: owns the scenes and their objects, runs the frame loop and schedules delayed calls,
// routines and work posted from other threads. Everything here runs on the main thread except `post`.
// Engine.cpp holds the frame, scheduling and scenes; EngineLifecycle.cpp objects and components coming
// and going; EngineQueries.cpp finding them; EnginePicking.cpp pointer clicks on the canvases.
//
// Frame order (one call of run_frame):
//   1 activate a scene whose load is done and allowed     7 due routines
//   2 first-frame steps (start) of new components          8 late updates
//   3 work posted from other threads, in posting order     9 tween systems
//   4 fixed steps of 0.02 scaled seconds (+ physics)       10 deferred destruction
//   5 per-frame updates                                    11 render systems
//   6 due delayed calls

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <typeindex>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Context.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Services.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneQueue.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"

namespace engine {

class AudioBackend;
class PhysicsWorld;
class Scene;
struct SceneCatalog;

// The platform services an engine runs with; all are owned by the caller and outlive the engine.
struct Services {
    Log& log;
    PrefStore& prefs;
    Network& network;
    Browser& browser;
    Analytics& analytics;
    AudioBackend& audio;
    std::string app_identifier = "com.stuntline.game";
};

struct PressResult {
    GameObject* hit = nullptr;      // the topmost element that takes touches, if any
    GameObject* button = nullptr;   // the button that received the press, if any
    bool fired = false;             // the button was interactable and its bindings ran
};

// The component-facing calls are declared (and explained) in Context.h.
class Engine final : public Context {
public:
    struct Options {
        // Headless runs wait for a background load at activation time, so that the frame a scene
        // switches on does not depend on the speed of the machine.
        bool deterministic_loads = false;
    };

    Engine(const ClassRegistry& registry, Services services, const SceneCatalog& catalog, Options options);
    Engine(const ClassRegistry& registry, Services services, const SceneCatalog& catalog);
    ~Engine();  // closes the scenes first
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] const ClassRegistry& registry() const { return registry_; }
    [[nodiscard]] Time& time() override { return time_; }
    [[nodiscard]] const Time& time() const override { return time_; }
    [[nodiscard]] Log& log() const override { return services_.log; }
    [[nodiscard]] PrefStore& prefs() const override { return services_.prefs; }
    [[nodiscard]] Network& network() const override { return services_.network; }
    [[nodiscard]] Analytics& analytics() const override { return services_.analytics; }
    [[nodiscard]] AudioBackend& audio() const override { return services_.audio; }
    [[nodiscard]] PhysicsWorld& physics() const override { return *physics_; }
    [[nodiscard]] float fixed_step_fraction() const override {
        return static_cast<float>(std::clamp(fixed_accumulator_ / Time::kFixedStep, 0.0, 1.0));
    }
    [[nodiscard]] const std::string& app_identifier() const override { return services_.app_identifier; }
    bool open_url(std::string_view url) override;

    // The application went to the background (true) or came back (false); the frontend says so from
    // its window's events. Each change reaches every started component as on_application_pause.
    void set_application_paused(bool paused);
    [[nodiscard]] bool application_paused() const { return application_paused_; }

    // The screen the canvases cover (the frontend says so from its window; 16:9 with no insets when
    // nothing does, as in headless runs).
    void set_ui_screen(const UiScreen& screen) { ui_screen_ = screen; }
    [[nodiscard]] const UiScreen& ui_screen() const { return ui_screen_; }

    void quit() override { quit_requested_ = true; }
    [[nodiscard]] bool quit_requested() const override { return quit_requested_; }
    // Tears down every scene, the kept objects too, with their disable and destroy hooks, while the
    // services those hooks call still stand. Safe to call twice; the engine is empty afterwards.
    void close_scenes();

    // --- frames ---
    void run_frame(double real_seconds);
    void run_virtual_frame() { run_frame(time_.virtual_frame_time()); }
    SystemId add_system(FramePhase phase, std::function<void()> system) override;
    void remove_system(SystemId id) override;

    // --- scenes ---
    // Starts the first scene of the catalogue (plainly); false with an error line when it cannot.
    bool start_first_scene();
    bool load_scene(std::string_view name) override;
    std::shared_ptr<SceneLoad> load_scene_async(std::string_view name) override;
    [[nodiscard]] const std::string& active_scene_name() const override;
    // The loads that failed (logged as they failed), and the last one's fault.
    [[nodiscard]] const SceneQueue::Failures& scene_load_failures() const { return scenes_.failures(); }
    [[nodiscard]] const SceneCatalog& catalog() const { return catalog_; }

    // --- objects ---
    // The roots of the active scene, then the objects kept across loads.
    [[nodiscard]] std::vector<GameObject*> roots() const;
    [[nodiscard]] GameObject* find_path(std::string_view path) const override;
    GameObject& create_object(std::string name);
    GameObject& add_root(std::unique_ptr<GameObject> object);
    void destroy(GameObject& object) override;
    void keep_across_loads(GameObject& object) override;
    // Every component of the class, active or not, that has not been destroyed.
    [[nodiscard]] std::vector<Component*> find_components(const ClassInfo& info) const;
    // Every component, active or not (deferred children are built for it).
    void visit_components(const std::function<void(Component&)>& fn) const;
    void visit_active_components(const std::function<bool(Component&)>& fn) const override;

    // --- scheduling ---
    void post(std::function<void()> work) override;
    // How much posted work waits for the next frame (any thread).
    [[nodiscard]] std::size_t pending_posts() const;
    void invoke(Component& owner, std::string_view method, double delay, double interval = -1);
    void invoke_real(Component& owner, std::string_view method, double delay);  // unscaled seconds
    void cancel_invoke(Component& owner, std::string_view method);  // empty method: all of them
    [[nodiscard]] bool is_invoking(const Component& owner, std::string_view method) const;
    RoutineHandle start_routine(Component& owner, Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_routines(const Component& owner);
    [[nodiscard]] std::size_t live_routine_count() const;
    [[nodiscard]] std::size_t pending_invoke_count() const;

    // Calls a handler, catching and logging what it throws; false when it threw.
    bool call_handler(Component& target, const HandlerInfo& handler, const Value& arg);
    // Runs `fn` as step `step` of `who`, logging what it throws as an unhandled error.
    bool guarded(Component* who, std::string_view step, const std::function<void()>& fn);

    // --- UI ---
    // A pointer click at a point of the canvas (reference resolution pixels, origin top left).
    PressResult press_at(glm::vec2 canvas_point);
    // A click at the centre of the element, through hit testing like any other click.
    PressResult press(GameObject& element);
    [[nodiscard]] GameObject* hit_test(glm::vec2 canvas_point) const override;
    // The active canvases in drawing order (by sort order, then tree order): the last is on top.
    // Drawing, hit testing and the back key all walk them in this order.
    [[nodiscard]] std::vector<GameObject*> canvases() const;

    // --- called by GameObject and Component ---
    void on_active_changed(GameObject& object);
    void on_attached(GameObject& object);
    void on_children_built(GameObject& parent, const std::vector<GameObject*>& built);
    void on_component_added(Component& component);
    void on_enabled_changed(Component& component);
    void on_transform_changed(GameObject& object, bool turned_only = false);

private:
    void provide_service(std::type_index type, void* service) override { extensions_[type] = service; }
    [[nodiscard]] void* service_of_type(std::type_index type) const override {
        auto it = extensions_.find(type);
        return it == extensions_.end() ? nullptr : it->second;
    }

    struct System {
        SystemId id;
        FramePhase phase;
        std::function<void()> fn;
    };

    void activate_pending_scene();
    void run_starts();
    void run_posted();
    void run_fixed_steps();
    void dispatch_trigger_events();
    // The live components whose class has one per-frame hook, in the order they went live.
    struct HookList {
        std::vector<Component*> items;  // nullptr: switched off since
        bool holes = false;
    };
    void run_updates(HookList& list, int which, void (Component::*hook)(), std::string_view step);
    void run_systems(FramePhase phase);
    void run_destruction();

    void install_scene(std::unique_ptr<Scene> scene);
    void unload_active_scene();
    void attach_tree(GameObject& object);
    void refresh_subtree(GameObject& object, bool parent_active);
    void make_live(Component& c);
    void make_dead(Component& c);
    void teardown(GameObject& object);
    std::unique_ptr<GameObject> take_root(GameObject& object);

    const ClassRegistry& registry_;
    Services services_;
    const SceneCatalog& catalog_;
    Options options_;
    Time time_;
    bool quit_requested_ = false;
    bool application_paused_ = false;
    UiScreen ui_screen_;

    Scheduler scheduler_;
    SceneQueue scenes_;
    std::unique_ptr<PhysicsWorld> physics_;  // before the scenes: their bodies leave it as they go
    std::unique_ptr<Scene> active_scene_;
    std::unique_ptr<Scene> kept_;

    std::vector<Component*> live_;          // on_enable ran; nullptr = removed this frame
    bool live_holes_ = false;
    HookList hooks_[3];                     // fixed_update, update, late_update
    std::vector<Ref<Component>> start_queue_;
    std::vector<Ref<GameObject>> destroy_queue_;
    double fixed_accumulator_ = 0;

    mutable std::mutex post_mutex_;
    std::vector<std::function<void()>> posted_;

    std::vector<System> systems_;
    SystemId system_seq_ = 0;
    std::map<std::type_index, void*> extensions_;
};

}  // namespace engine
