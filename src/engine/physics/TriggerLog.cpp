/*
 * Turns each trigger callback into one info line, built from the scene paths of its own object and
 * the other collider's object.
 */
#include "engine/physics/TriggerLog.h"

#include "engine/Engine.h"
#include "engine/physics/Collider.h"

namespace engine {

void TriggerLog::on_trigger_enter(Collider& other) {
    engine().log().info("trigger " + game_object().path() + ": enter " + other.game_object().path());
}

void TriggerLog::on_trigger_exit(Collider& other) {
    engine().log().info("trigger " + game_object().path() + ": exit " + other.game_object().path());
}

}  // namespace engine
