#pragma once
// Lets a scene's buttons show or hide an object without code of their own (a "rate" button that
// opens the star panel, a close button on an info panel).

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace engine {

class ActiveSwitch final : public Component {
public:
    Ref<GameObject> target;  // the object to switch; this object when empty

    void show() { set(true); }
    void hide() { set(false); }
    void toggle();

private:
    void set(bool on);
};

void register_active_switch(ClassRegistry& registry);

}  // namespace engine
