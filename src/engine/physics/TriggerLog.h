#pragma once
// Writes every enter and exit of its object's trigger to the log, at info level:
//   trigger /Proving/Zone: enter /Car0
// For trying physics out by hand and by script (the proving ground).

#include "engine/core/Component.h"

namespace engine {

class TriggerLog final : public Component {
public:
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
};

}  // namespace engine
