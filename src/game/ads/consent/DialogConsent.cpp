/*
 * Passes the player's consent choice from the panel's buttons to the ad controller and hides the
 * panel. The controller is looked up once in start, while the link service is looked up at each
 * press of the privacy button. Registration exposes the fields and handlers by name.
 */
#include "game/ads/consent/DialogConsent.h"

#include "engine/Context.h"
#include "game/ads/consent/Dialog.h"
#include "game/menu/WebLinks.h"

namespace game {

void DialogConsent::start() {
    _adController = context().find_object_of_type<CustomAssets::Scripts::MediatorsService::AdController>();
}

// Without a controller the answer is lost apart from the error line, but the panel still closes,
// so the player is not stuck behind it.
void DialogConsent::answer(bool accepted) {
    if (_adController) _adController->GetGDPRConsent(accepted);
    else log().error("DialogConsent: no ad facade; the consent answer is not stored");
    if (gdprDialog) gdprDialog->set_active(false);
}

void DialogConsent::playerAccept() { answer(true); }
void DialogConsent::playerReject() { answer(false); }

void DialogConsent::privacyPolicy() {
    auto* links = context().find_service<WebLinks>();
    if (!links) {
        log().error("DialogConsent: this build names no privacy page");
        return;
    }
    context().open_url(links->privacy_page());
}

void register_dialog_consent(engine::ClassRegistry& registry) {
    // These numbers repeat the values of the Dialog enum and must change with it.
    registry.add_enum<Dialog>("Dialog", {{"DialogConsent", 0}, {"None", 1}});
    registry.add<DialogConsent>("DialogConsent")
        .field("gdprDialog", &DialogConsent::gdprDialog)
        .field("_adController", &DialogConsent::_adController)
        .handler("playerAccept", &DialogConsent::playerAccept)
        .handler("playerReject", &DialogConsent::playerReject)
        .handler("privacyPolicy", &DialogConsent::privacyPolicy);
}

}  // namespace game
