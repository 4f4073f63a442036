#include "engine/Engine.h"

#include "engine/scene/Scene.h"

// The engine's side of objects and components coming and going: awake, on_enable and on_disable as
// objects switch on and off, attaching trees, creating and destroying objects, keeping them across loads.

namespace engine {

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

}  // namespace engine
