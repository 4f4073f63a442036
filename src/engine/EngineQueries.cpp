#include "engine/Engine.h"

#include "engine/scene/Scene.h"

// Finding objects and components in the active scene and among the kept objects.

namespace engine {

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

}  // namespace engine
