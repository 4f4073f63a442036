#pragma once
// The advertising-consent panel: accept or reject goes to the ad facade, which stores the answer;
// the privacy link opens the privacy page and leaves the panel up.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdController.h"

namespace game {

class DialogConsent : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> gdprDialog;
    engine::Ref<CustomAssets::Scripts::MediatorsService::AdController> _adController;

    void start() override;
    void playerAccept();
    void playerReject();
    void privacyPolicy();

private:
    void answer(bool accepted);
};

void register_dialog_consent(engine::ClassRegistry& registry);

}  // namespace game
