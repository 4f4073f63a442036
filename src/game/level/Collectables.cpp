#include "game/level/Collectables.h"

#include "engine/Context.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/hud/GamePlay.h"
#include "game/level/LevelLoading.h"

namespace game {

void Collectables::start() { instance = this; }

void Collectables::on_trigger_enter(engine::Collider& other) {
    if (GamePlay::run_failed()) return;  // the run is over: nothing more is taken or recorded
    engine::GameObject& g = other.game_object();
    if (g.compare_tag("Coin")) {
        // A taken coin keeps its volume until it is switched off half a second later; a car that
        // leaves it and comes back in that time (rocking over a crest) does not take it twice.
        auto* look = g.get_component<engine::MeshRenderer>();
        if (look && !look->enabled()) return;
        ++GamePlay::collectableValue;
        if (GamePlay::instance) GamePlay::instance->setCollectableValue();
        if (look) look->set_enabled(false);
        if (auto* effect = g.child(0)) effect->set_active(true);
        destroyObject.emplace_back(&g);
        invoke("destroy", 0.5);
    } else if (g.compare_tag("CheckPoint")) {
        // The last checkpoint entered is where the car comes back, whichever it is.
        if (LevelLoading::checkPoint.get() != &g) GamePlay::play_effect("checkpoint");
        const bool passed_before = LevelLoading::checkPoint.get() == &g;
        LevelLoading::checkPoint = &g;
        if (auto* first = g.child(0)) context().destroy(*first);
        if (checkpointFlash && !passed_before) {
            checkpointFlash->set_active(false);
            checkpointFlash->set_active(true);
        }
    }
}

void Collectables::destroy() {
    if (destroyObject.empty()) return;
    engine::Ref<engine::GameObject> coin = destroyObject.front();
    destroyObject.pop_front();
    if (coin) coin->set_active(false);
}

void register_collectables(engine::ClassRegistry& registry) {
    registry.add<Collectables>("Collectables")
        .field("finishCam", &Collectables::finishCam)
        .field("checkpointFlash", &Collectables::checkpointFlash)
        .static_field("instance", &Collectables::instance)
        .handler("destroy", &Collectables::destroy);
}

}  // namespace game
