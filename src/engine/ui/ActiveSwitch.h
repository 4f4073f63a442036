#pragma once
// Lets a scene's buttons show or hide an object without code of their own (a "rate" button that
// opens the star panel, a close button on an info panel).

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

#include <vector>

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

// Keeps an object hidden while any of the panels over it shows (the map button under the pause
// menu), and gives it back once they are gone, unless it was hidden already when they came.
// It sits on another object than the one it hides, so it keeps running while that one is off.
class HiddenWhile final : public Component {
public:
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> covers;

    void late_update() override;

private:
    bool hid_ = false;  // the target is off because of a cover, and comes back after it
};

void register_active_switch(ClassRegistry& registry);

}  // namespace engine
