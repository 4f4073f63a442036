/*
 * Runs the frame loop, switches scenes and ends objects, calling component code at each stage.
 * Hooks, systems and posted work can change the very lists being walked, so the loops go by index,
 * by a size taken beforehand or over a swapped-out batch. A component that drops out leaves a null
 * slot, and close_holes compacts the list once the walk is over. What these calls throw ends in
 * guarded, so one failing component does not stop the frame. Delayed calls and routines are passed
 * on to scheduler_, scene loads to scenes_.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Guard.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/ui/UiElements.h"

namespace engine {

Engine::Engine(const ClassRegistry& registry, Services services, const SceneCatalog& catalog)
    : Engine(registry, services, catalog, Options{}) {}

// Members are built in the order Engine.h declares them, so time_ already exists when scheduler_
// takes it. The unnamed Scene keeps active_scene_ non-null until a first load is installed.
Engine::Engine(const ClassRegistry& registry, Services services, const SceneCatalog& catalog, Options options)
    : registry_(registry), services_(services), catalog_(catalog), options_(options),
      scheduler_(time_, services.log), scenes_(registry, catalog, services.log, options.deterministic_loads),
      physics_(std::make_unique<PhysicsWorld>(services.log)),
      active_scene_(std::make_unique<Scene>("")), kept_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

// Done in the body, while every member still exists, because teardown hooks may call back into the
// engine.
Engine::~Engine() { close_scenes(); }

// Only the root lists are emptied and both Scene objects stay, so a second call walks two empty
// lists.
void Engine::close_scenes() {
    unload_active_scene();
    for (auto& root : kept_->roots()) teardown(*root);
    kept_->roots().clear();
}

bool Engine::open_url(std::string_view url) {
    if (!is_web_address(url)) {
        log().error("refused to open '" + std::string(url) + "': only http and https addresses are opened");
        return false;
    }
    if (!services_.browser.open(url)) {
        log().error("could not open '" + std::string(url) + "' in the browser");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- frames

void Engine::run_frame(double real_seconds) {
    time_.begin_frame(real_seconds);
    activate_pending_scene();
    // Has to precede the update passes, since run_updates skips a component whose started_ is not
    // set.
    run_starts();
    run_posted();
    run_fixed_steps();
    run_updates(hooks_[1], 1, &Component::update, "update");
    scheduler_.run_due_invocations();
    scheduler_.run_due_routines();
    run_updates(hooks_[2], 2, &Component::late_update, "late_update");
    run_systems(FramePhase::Tweens);
    // Comes before the render systems, so they no longer meet objects destroyed during this frame.
    run_destruction();
    run_systems(FramePhase::Render);
}

// Ids count up from 1, so 0 is never handed out. Systems of one phase run in the order they were
// added.
Engine::SystemId Engine::add_system(FramePhase phase, std::function<void()> system) {
    systems_.push_back({++system_seq_, phase, std::move(system)});
    return system_seq_;
}

void Engine::remove_system(SystemId id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

// The size is read again on each turn: a system added for the running phase from inside it gets
// its first call in this same pass.
void Engine::run_systems(FramePhase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase) continue;
        auto fn = systems_[i].fn;  // a system may remove itself
        guarded(nullptr, "system", fn);
    }
}

bool Engine::guarded(Component* who, std::string_view step, const std::function<void()>& fn) {
    return run_guarded(log(), who, step, fn);
}

bool Engine::call_handler(Component& target, const HandlerInfo& handler, const Value& arg) {
    return guarded(&target, handler.name, [&] { handler.call(target, arg); });
}

void Engine::run_starts() {
    // Components started here may enable others; those start in the same pass.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i].get();
        if (!c) continue;
        // Cleared even when the component is then skipped, because its place in the queue is about
        // to go.
        c->start_queued_ = false;
        if (c->started_ || !c->live_) continue;
        // Set before the call, so a start that throws is not tried again and the component still
        // gets its updates.
        c->started_ = true;
        guarded(c, "start", [c] { c->start(); });
    }
    start_queue_.clear();
}

void Engine::set_application_paused(bool paused) {
    if (paused == application_paused_) return;
    // Stored before the hooks run, so one that asks application_paused() sees the new state.
    application_paused_ = paused;
    // Components switched on by a hook join the end of the list and wait for the next change.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->started_) guarded(c, "on_application_pause", [c, paused] { c->on_application_pause(paused); });
    }
}

void Engine::post(std::function<void()> work) {
    std::lock_guard lock(post_mutex_);
    posted_.push_back(std::move(work));
}

std::size_t Engine::pending_posts() const {
    std::lock_guard lock(post_mutex_);
    return posted_.size();
}

void Engine::run_posted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(post_mutex_);
        // Taking the whole batch lets the work run without the lock. Work that posts again would
        // otherwise block on post_mutex_; as it is, the new item waits for the next frame.
        batch.swap(posted_);
    }
    for (auto& w : batch) guarded(nullptr, "posted work", w);
}

void Engine::run_fixed_steps() {
    // The slack lets fifty frames of 0.02 s make fifty steps despite rounding.
    constexpr double kStepSlack = 1e-6;
    // Time left over carries into later frames. With 0.05 s from an empty accumulator, two steps
    // of 0.02 run and 0.01 remains, so fixed_step_fraction() gives 0.5.
    fixed_accumulator_ += time_.delta_time();
    while (fixed_accumulator_ + kStepSlack >= Time::kFixedStep) {
        // The slack can leave this a hair below zero, which fixed_step_fraction() clamps to 0.
        fixed_accumulator_ -= Time::kFixedStep;
        run_updates(hooks_[0], 0, &Component::fixed_update, "fixed_update");
        physics_->step(Time::kFixedStep);
        dispatch_trigger_events();
        run_systems(FramePhase::Physics);
    }
}

void Engine::dispatch_trigger_events() {
    for (const TriggerEvent& e : physics_->take_trigger_events()) {
        // An earlier event's handler may have switched either side off or destroyed it.
        Collider* trigger = e.trigger.get();
        Collider* other = e.other.get();
        if (!trigger || !other) continue;
        auto notify = [&](GameObject& g, Collider& arg) {
            // The count and both conditions are checked anew for each component, since a handler
            // may add components, switch one off or destroy the object.
            for (std::size_t i = 0; i < g.components().size(); ++i) {
                Component* c = g.components()[i].get();
                if (!c->live_ || g.destroy_pending()) continue;
                const char* step = e.enter ? "on_trigger_enter" : "on_trigger_exit";
                guarded(c, step, [&] { e.enter ? c->on_trigger_enter(arg) : c->on_trigger_exit(arg); });
            }
        };
        notify(trigger->game_object(), *other);
        // The trigger's side is told first, and its handlers may have destroyed either collider,
        // so both references are asked again.
        if (e.other.get() && e.trigger.get()) notify(other->game_object(), *trigger);
    }
}

void Engine::on_transform_changed(GameObject& object, bool turned_only) {
    physics_->on_transform_changed(object, turned_only);
}

// Removes the emptied slots of a list of components, telling each the index it moves to.
template <class Slot>
static void close_holes(std::vector<Component*>& items, Slot slot_of) {
    // Order is kept: from A, null, B the list becomes A, B and B's stored index goes from 2 to 1.
    // As w never passes r, no unread slot is overwritten.
    std::size_t w = 0;
    for (std::size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        slot_of(*items[r]) = static_cast<int>(w);
        items[w++] = items[r];
    }
    items.resize(w);
}

// `which` must be the index of `list` in hooks_, because it also picks the entry of hook_slots_
// that is rewritten when the holes are closed.
void Engine::run_updates(HookList& list, int which, void (Component::*hook)(), std::string_view step) {
    auto& items = list.items;
    const std::size_t n = items.size();  // those switched on by a hook wait for the next pass
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (!c || !c->started_) continue;
        try {
            (c->*hook)();
        } catch (...) {
            // The hook is called directly and only a failure takes this path: rethrowing inside
            // guarded logs it like any other step, without wrapping every call in a std::function.
            guarded(c, step, [] { throw; });
        }
    }
    // Drop the slots emptied by on_disable.
    if (list.holes) {
        list.holes = false;
        close_holes(items, [which](Component& c) -> int& { return c.hook_slots_[which]; });
    }
}

// ---------------------------------------------------------------- scheduling

void Engine::invoke(Component& owner, std::string_view method, double delay, double interval) {
    scheduler_.invoke(owner, method, delay, interval);
}
void Engine::invoke_real(Component& owner, std::string_view method, double delay) {
    scheduler_.invoke_real(owner, method, delay);
}
void Engine::cancel_invoke(Component& owner, std::string_view method) { scheduler_.cancel_invoke(owner, method); }
bool Engine::is_invoking(const Component& owner, std::string_view method) const {
    return scheduler_.is_invoking(owner, method);
}
std::size_t Engine::pending_invoke_count() const { return scheduler_.pending_invoke_count(); }
RoutineHandle Engine::start_routine(Component& owner, Routine routine) {
    return scheduler_.start_routine(owner, std::move(routine));
}
void Engine::stop_routine(RoutineHandle handle) { scheduler_.stop_routine(handle); }
void Engine::stop_routines(const Component& owner) { scheduler_.stop_routines(owner); }
std::size_t Engine::live_routine_count() const { return scheduler_.live_routine_count(); }

void Engine::run_destruction() {
    // Destroy hooks may destroy more objects; take them in the same pass.
    for (std::size_t i = 0; i < destroy_queue_.size(); ++i) {
        GameObject* g = destroy_queue_[i].get();
        // Empty when the object has already gone, for instance queued twice or freed along with
        // its parent.
        if (!g) continue;
        teardown(*g);
        // teardown runs first, while the object still hangs in its tree; only then does ownership
        // move here, from the parent or, for a root, from its scene.
        std::unique_ptr<GameObject> owned = g->parent() ? g->parent()->detach_child(*g) : take_root(*g);
        owned.reset();
    }
    destroy_queue_.clear();
    if (live_holes_) {
        live_holes_ = false;
        close_holes(live_, [](Component& c) -> int& { return c.update_slot_; });
    }
    // Routines whose owners just went away must not be resumed by a later frame.
    scheduler_.drop_finished_routines();
}

// ---------------------------------------------------------------- scenes

const std::string& Engine::active_scene_name() const { return active_scene_->name(); }

bool Engine::start_first_scene() {
    if (catalog_.scenes.empty()) {
        log().error("the build names no scene to start");
        return false;
    }
    // Success only means the load was accepted; the scene becomes active in activate_pending_scene
    // during a coming frame.
    return load_scene(catalog_.scenes.front().first);
}

bool Engine::load_scene(std::string_view name) { return scenes_.load(name); }

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) { return scenes_.load_async(name); }

void Engine::activate_pending_scene() {
    if (auto scene = scenes_.take_ready()) install_scene(std::move(scene));  // one scene switch a frame
}

void Engine::unload_active_scene() {
    auto& roots = active_scene_->roots();
    // Roots are freed only after all of them are torn down, so a hook can still reach an object
    // under another root.
    for (std::size_t i = 0; i < roots.size(); ++i) teardown(*roots[i]);
    roots.clear();
}

void Engine::install_scene(std::unique_ptr<Scene> scene) {
    // The old scene is still the active one while its hooks run, so active_scene_name() gives them
    // its name. Kept objects are not touched.
    unload_active_scene();
    active_scene_ = std::move(scene);
    // A snapshot: an awake hook may move its root out of the scene (kept across loads) mid-walk.
    std::vector<GameObject*> roots;
    for (auto& r : active_scene_->roots()) roots.push_back(r.get());
    // Every tree is attached before the first is refreshed. A root has no parent, hence the true
    // for parent_active.
    for (GameObject* r : roots) attach_tree(*r);
    for (GameObject* r : roots) refresh_subtree(*r, true);
}

}  // namespace engine
