/*
 * Switches objects on and off for scene files: one component does it on request through named
 * handlers, the other checks its covers in each late update.
 */
#include "engine/ui/ActiveSwitch.h"

#include <algorithm>

namespace engine {

void ActiveSwitch::set(bool on) {
    GameObject* g = target ? target.get() : &game_object();
    g->set_active(on);
}

void ActiveSwitch::toggle() {
    GameObject* g = target ? target.get() : &game_object();
    g->set_active(!g->active_self());
}

void HiddenWhile::late_update() {
    GameObject* g = target.get();
    if (!g) return;
    const bool covered = std::any_of(covers.begin(), covers.end(), [](const Ref<GameObject>& c) {
        // An empty or destroyed cover counts as not showing, as does one under an inactive parent.
        const GameObject* o = c.get();
        return o && o->active_in_hierarchy();
    });
    // `hid_` is set only when this component did the hiding, so a target that was already off
    // stays off afterwards.
    if (covered && g->active_self()) {
        g->set_active(false);
        hid_ = true;
    } else if (!covered && hid_) {
        hid_ = false;
        g->set_active(true);
    }
}

void register_active_switch(ClassRegistry& registry) {
    registry.add<ActiveSwitch>("ActiveSwitch")
        .field("target", &ActiveSwitch::target)
        .handler("show", &ActiveSwitch::show)
        .handler("hide", &ActiveSwitch::hide)
        .handler("toggle", &ActiveSwitch::toggle);
    registry.add<HiddenWhile>("HiddenWhile").field("target", &HiddenWhile::target).field("covers", &HiddenWhile::covers);
}

}  // namespace engine
