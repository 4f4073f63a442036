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

Engine::Engine(const ClassRegistry& registry, Services services, const SceneCatalog& catalog, Options options)
    : registry_(registry), services_(services), catalog_(catalog), options_(options),
      scheduler_(time_, services.log), scenes_(registry, catalog, services.log, options.deterministic_loads),
      physics_(std::make_unique<PhysicsWorld>(services.log)),
      active_scene_(std::make_unique<Scene>("")), kept_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

Engine::~Engine() { close_scenes(); }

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
    run_starts();
    run_posted();
    run_fixed_steps();
    run_updates(hooks_[1], 1, &Component::update, "update");
    scheduler_.run_due_invocations();
    scheduler_.run_due_routines();
    run_updates(hooks_[2], 2, &Component::late_update, "late_update");
    run_systems(FramePhase::Tweens);
    run_destruction();
    run_systems(FramePhase::Render);
}

Engine::SystemId Engine::add_system(FramePhase phase, std::function<void()> system) {
    systems_.push_back({++system_seq_, phase, std::move(system)});
    return system_seq_;
}

void Engine::remove_system(SystemId id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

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
        c->start_queued_ = false;
        if (c->started_ || !c->live_) continue;
        c->started_ = true;
        guarded(c, "start", [c] { c->start(); });
    }
    start_queue_.clear();
}

void Engine::set_application_paused(bool paused) {
    if (paused == application_paused_) return;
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
        batch.swap(posted_);
    }
    for (auto& w : batch) guarded(nullptr, "posted work", w);
}

void Engine::run_fixed_steps() {
    // The slack lets fifty frames of 0.02 s make fifty steps despite rounding.
    constexpr double kStepSlack = 1e-6;
    fixed_accumulator_ += time_.delta_time();
    while (fixed_accumulator_ + kStepSlack >= Time::kFixedStep) {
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
            for (std::size_t i = 0; i < g.components().size(); ++i) {
                Component* c = g.components()[i].get();
                if (!c->live_ || g.destroy_pending()) continue;
                const char* step = e.enter ? "on_trigger_enter" : "on_trigger_exit";
                guarded(c, step, [&] { e.enter ? c->on_trigger_enter(arg) : c->on_trigger_exit(arg); });
            }
        };
        notify(trigger->game_object(), *other);
        if (e.other.get() && e.trigger.get()) notify(other->game_object(), *trigger);
    }
}

void Engine::on_transform_changed(GameObject& object, bool turned_only) {
    physics_->on_transform_changed(object, turned_only);
}

// Removes the emptied slots of a list of components, telling each the index it moves to.
template <class Slot>
static void close_holes(std::vector<Component*>& items, Slot slot_of) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        slot_of(*items[r]) = static_cast<int>(w);
        items[w++] = items[r];
    }
    items.resize(w);
}

void Engine::run_updates(HookList& list, int which, void (Component::*hook)(), std::string_view step) {
    auto& items = list.items;
    const std::size_t n = items.size();  // those switched on by a hook wait for the next pass
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (!c || !c->started_) continue;
        try {
            (c->*hook)();
        } catch (...) {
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

// ---------------------------------------------------------------- lifecycle

void Engine::make_live(Component& c) {
    if (c.live_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(&c, "awake", [&c] { c.awake(); });
        // awake may have switched its own object off or disabled itself.
        if (!c.enabled_ || !c.game_object().active_in_hierarchy() || c.live_) return;
    }
    c.live_ = true;
    c.update_slot_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    for (int h = 0; h < 3; ++h) {
        if (!(c.frame_hooks_ & (1 << h))) continue;
        c.hook_slots_[h] = static_cast<int>(hooks_[h].items.size());
        hooks_[h].items.push_back(&c);
    }
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        start_queue_.push_back(&c);
    }
    guarded(&c, "on_enable", [&c] { c.on_enable(); });
}

void Engine::make_dead(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    if (c.update_slot_ >= 0 && static_cast<std::size_t>(c.update_slot_) < live_.size() && live_[c.update_slot_] == &c) {
        live_[c.update_slot_] = nullptr;
        live_holes_ = true;
    }
    c.update_slot_ = -1;
    for (int h = 0; h < 3; ++h) {
        int& slot = c.hook_slots_[h];
        auto& items = hooks_[h].items;
        if (slot >= 0 && static_cast<std::size_t>(slot) < items.size() && items[slot] == &c) {
            items[slot] = nullptr;
            hooks_[h].holes = true;
        }
        slot = -1;
    }
    guarded(&c, "on_disable", [&c] { c.on_disable(); });
}

void Engine::on_active_changed(GameObject& object) {
    bool parent_active = object.parent() ? object.parent()->active_in_hierarchy() : true;
    refresh_subtree(object, parent_active);
}

// Walks the subtree, switching components on or off where the object's state changed. Indices, not
// iterators, so that a hook adding objects does not invalidate the walk.
void Engine::refresh_subtree(GameObject& object, bool parent_active) {
    bool now = parent_active && object.active_self_;
    bool was = object.active_in_hierarchy_;
    object.active_in_hierarchy_ = now;
    if (now != was) {
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (!object.active_in_hierarchy_) break;  // a hook switched the object off again
            if (now && c.enabled_) make_live(c);
        }
        if (!now) {
            for (std::size_t i = 0; i < object.components_.size(); ++i) {
                Component& c = *object.components_[i];
                make_dead(c);
                stop_routines(c);
            }
        }
    }
    // A hook above may have changed this object's state; go on with what it is now.
    bool current = object.active_in_hierarchy_;
    if (current && object.deferred_) object.build_deferred_children();  // switched on: complete it now
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        GameObject& child = *object.children_[i];
        // An unchanged child has nothing to change below it either.
        if (child.active_in_hierarchy_ != (current && child.active_self_)) refresh_subtree(child, current);
    }
}

void Engine::attach_tree(GameObject& object) {
    object.engine_ = this;
    for (auto& c : object.components_)
        if (!c->class_info_) {
            const auto& component = *c;
            c->class_info_ = registry_.find(std::type_index(typeid(component)));
        }
    for (auto& ch : object.children_) attach_tree(*ch);
}

void Engine::on_attached(GameObject& object) {
    attach_tree(object);
    object.active_in_hierarchy_ = false;
    // Children built before attaching have active_in_hierarchy_ false too; refresh brings them up.
    std::function<void(GameObject&)> clear = [&](GameObject& g) {
        g.active_in_hierarchy_ = false;
        for (auto& ch : g.children_) clear(*ch);
    };
    clear(object);
    bool parent_active = object.parent() ? object.parent()->active_in_hierarchy() : true;
    refresh_subtree(object, parent_active);
}

void Engine::on_children_built(GameObject& parent, const std::vector<GameObject*>& built) {
    for (GameObject* g : built) attach_tree(*g);
    // Only a parent being switched on builds its children while active: bring them up in file order.
    if (!parent.active_in_hierarchy_) return;
    for (std::size_t i = 0; i < parent.children_.size(); ++i) {
        GameObject& child = *parent.children_[i];
        if (child.active_in_hierarchy_ != child.active_self_) refresh_subtree(child, true);
    }
}

void Engine::on_component_added(Component& component) {
    if (!component.class_info_) component.class_info_ = registry_.find(std::type_index(typeid(component)));
    if (component.enabled_ && component.game_object().active_in_hierarchy()) make_live(component);
}

void Engine::on_enabled_changed(Component& component) {
    if (!component.game_object().active_in_hierarchy()) return;
    if (component.enabled_) make_live(component);
    else make_dead(component);
}

GameObject& Engine::create_object(std::string name) { return add_root(std::make_unique<GameObject>(std::move(name))); }

GameObject& Engine::add_root(std::unique_ptr<GameObject> object) {
    GameObject& ref = *object;
    active_scene_->roots().push_back(std::move(object));
    on_attached(ref);
    return ref;
}

void Engine::destroy(GameObject& object) {
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    destroy_queue_.push_back(&object);
}

// Switches the subtree off, runs on_destroy and ends its routines and delayed calls. The caller frees it.
void Engine::teardown(GameObject& object) {
    object.active_self_ = false;
    refresh_subtree(object, false);
    std::function<void(GameObject&)> destroy_hooks = [&](GameObject& g) {
        for (auto& c : g.components_) {
            if (c->awoken_) guarded(c.get(), "on_destroy", [&] { c->on_destroy(); });
            stop_routines(*c);
            cancel_invoke(*c, "");
        }
        for (auto& ch : g.children_) destroy_hooks(*ch);
    };
    destroy_hooks(object);
}

std::unique_ptr<GameObject> Engine::take_root(GameObject& object) {
    for (Scene* s : {active_scene_.get(), kept_.get()}) {
        auto& roots = s->roots();
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            if (it->get() == &object) {
                auto owned = std::move(*it);
                roots.erase(it);
                return owned;
            }
        }
    }
    return nullptr;
}

void Engine::run_destruction() {
    // Destroy hooks may destroy more objects; take them in the same pass.
    for (std::size_t i = 0; i < destroy_queue_.size(); ++i) {
        GameObject* g = destroy_queue_[i].get();
        if (!g) continue;
        teardown(*g);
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

void Engine::keep_across_loads(GameObject& object) {
    if (object.parent()) {
        log().warning("only root objects can be kept across scene loads; '" + object.path() + "' has a parent");
        return;
    }
    if (object.kept_) return;
    auto owned = take_root(object);
    if (!owned) return;
    object.kept_ = true;
    kept_->roots().push_back(std::move(owned));
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> r;
    for (auto& o : active_scene_->roots()) r.push_back(o.get());
    for (auto& o : kept_->roots()) r.push_back(o.get());
    return r;
}

GameObject* Engine::find_path(std::string_view path) const {
    if (!path.starts_with('/')) return nullptr;
    std::string_view rest = path.substr(1);
    GameObject* found = nullptr;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        GameObject* next = nullptr;
        if (!found) {
            // Not roots(): a lookup a frame should not cost a list.
            for (const Scene* s : {active_scene_.get(), kept_.get()}) {
                for (auto& r : s->roots())
                    if (r->name() == part && !r->destroy_pending_) { next = r.get(); break; }
                if (next) break;
            }
        } else {
            for (auto& c : found->children())
                if (c->name() == part && !c->destroy_pending_) { next = c.get(); break; }
        }
        if (!next) return nullptr;
        found = next;
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return found;
}

void Engine::visit_components(const std::function<void(Component&)>& fn) const {
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (g.destroy_pending_) return;
        for (auto& c : g.components_) fn(*c);
        for (auto& ch : g.children()) walk(*ch);
    };
    for (GameObject* r : roots()) walk(*r);
}

void Engine::visit_active_components(const std::function<bool(Component&)>& fn) const {
    // Nothing below an inactive object is active: such a subtree is skipped whole.
    std::function<bool(GameObject&)> walk = [&](GameObject& g) {
        if (g.destroy_pending_ || !g.active_in_hierarchy_) return false;
        for (auto& c : g.components_)
            if (fn(*c)) return true;
        for (auto& ch : g.children_)
            if (walk(*ch)) return true;
        return false;
    };
    for (const Scene* s : {active_scene_.get(), kept_.get()})
        for (auto& r : s->roots())
            if (walk(*r)) return;
}

std::vector<Component*> Engine::find_components(const ClassInfo& info) const {
    std::vector<Component*> found;
    // Deferred children are built only when one of them may be of the class.
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (g.destroy_pending_) return;
        for (auto& c : g.components_)
            if (c->class_info_ == &info) found.push_back(c.get());
        if (g.deferred_ && !g.deferred_->may_contain(info)) {
            for (auto& ch : g.children_) walk(*ch);  // only those built already
            return;
        }
        for (auto& ch : g.children()) walk(*ch);
    };
    for (GameObject* r : roots()) walk(*r);
    return found;
}

// ---------------------------------------------------------------- scenes

const std::string& Engine::active_scene_name() const { return active_scene_->name(); }

bool Engine::start_first_scene() {
    if (catalog_.scenes.empty()) {
        log().error("the build names no scene to start");
        return false;
    }
    return load_scene(catalog_.scenes.front().first);
}

bool Engine::load_scene(std::string_view name) { return scenes_.load(name); }

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) { return scenes_.load_async(name); }

void Engine::activate_pending_scene() {
    if (auto scene = scenes_.take_ready()) install_scene(std::move(scene));  // one scene switch a frame
}

void Engine::unload_active_scene() {
    auto& roots = active_scene_->roots();
    for (std::size_t i = 0; i < roots.size(); ++i) teardown(*roots[i]);
    roots.clear();
}

void Engine::install_scene(std::unique_ptr<Scene> scene) {
    unload_active_scene();
    active_scene_ = std::move(scene);
    // A snapshot: an awake hook may move its root out of the scene (kept across loads) mid-walk.
    std::vector<GameObject*> roots;
    for (auto& r : active_scene_->roots()) roots.push_back(r.get());
    for (GameObject* r : roots) attach_tree(*r);
    for (GameObject* r : roots) refresh_subtree(*r, true);
}

// ---------------------------------------------------------------- UI

std::vector<GameObject*> Engine::canvases() const {
    std::vector<std::pair<int, GameObject*>> found;
    std::function<void(GameObject&)> find = [&](GameObject& g) {
        if (!g.active_in_hierarchy()) return;
        if (auto* c = g.get_component<Canvas>(); c && c->enabled()) {
            found.emplace_back(c->sort_order, &g);
            return;
        }
        for (auto& ch : g.children()) find(*ch);
    };
    for (GameObject* r : roots()) find(*r);
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<GameObject*> ordered;
    for (auto& [_, g] : found) ordered.push_back(g);
    return ordered;
}

GameObject* Engine::hit_test(glm::vec2 point) const {
    GameObject* top = nullptr;
    // Laid out like the frontend draws it: each element's scale and turn act on its subtree, so a
    // popping panel is touched where it is seen. A squashed (zero-size) element takes nothing.
    std::function<void(GameObject&, const UiBox&, const UiTransform&)> walk = [&](GameObject& g,
                                                                                 const UiBox& parent_box,
                                                                                 const UiTransform& parent) {
        if (!g.active_in_hierarchy()) return;
        UiBox box = g.get_component<Canvas>() ? parent_box : child_box(parent_box, g.get_component<Rect>());
        const UiRect& rect = box.rect;
        glm::mat2 local = ui_scale_turn(g);
        UiTransform xf = local == glm::mat2(1) ? parent : parent.then(local, rect.center());
        bool takes = false;
        if (auto* img = g.get_component<Image>(); img && img->enabled() && img->raycast) takes = true;
        if (auto* txt = g.get_component<Text>(); txt && txt->enabled() && txt->raycast) takes = true;
        if (takes && std::abs(glm::determinant(xf.m)) > 1e-9f &&
            rect.contains(glm::inverse(xf.m) * (point - xf.t)))
            top = &g;
        for (auto& ch : g.children()) walk(*ch, box, xf);
    };
    for (GameObject* c : canvases()) {
        UiBox screen = canvas_box(*c->get_component<Canvas>());
        if (screen.rect.contains(point)) walk(*c, screen, UiTransform{});  // nothing off the canvas can be touched
    }
    return top;
}

PressResult Engine::press_at(glm::vec2 point) {
    PressResult result;
    result.hit = hit_test(point);
    for (GameObject* g = result.hit; g; g = g->parent()) {
        if (auto* b = g->get_component<Button>(); b && b->enabled()) {
            result.button = g;
            if (b->interactable) {
                result.fired = true;
                b->click();
            }
            break;
        }
    }
    return result;
}

PressResult Engine::press(GameObject& element) {
    auto rect = ui_rect(element);
    if (!rect) return {};
    return press_at(ui_transform(element).apply(rect->center()));
}

}  // namespace engine
