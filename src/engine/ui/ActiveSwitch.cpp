#include "engine/ui/ActiveSwitch.h"

namespace engine {

void ActiveSwitch::set(bool on) {
    GameObject* g = target ? target.get() : &game_object();
    g->set_active(on);
}

void ActiveSwitch::toggle() {
    GameObject* g = target ? target.get() : &game_object();
    g->set_active(!g->active_self());
}

void register_active_switch(ClassRegistry& registry) {
    registry.add<ActiveSwitch>("ActiveSwitch")
        .field("target", &ActiveSwitch::target)
        .handler("show", &ActiveSwitch::show)
        .handler("hide", &ActiveSwitch::hide)
        .handler("toggle", &ActiveSwitch::toggle);
}

}  // namespace engine
