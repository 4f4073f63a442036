/*
 * Sets up interstitial adverts over three networks. Init builds the adapters, gives their Java
 * objects to the service core, then sends consent and rotation; Load and Show afterwards go
 * straight to the core.
 */
#include "game/ads/Service/InterstitialSDKService.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

namespace {
// The core keeps a reference to this constant, so it must outlive every service.
const ServiceKind kInterstitial{"com.service.sdk.ad.service.korvo.KorvoInterstitialAdService",
                                Strategy::AdRotationTypeWrapper::AdRotationType::Waterfall,
                                "SDKService -> Load Interstitial", "SDKService -> Show Interstitial",
                                "InterstitialSDKService"};
}  // namespace

// The core writes the finished Java service into _interstitialAdService through a reference.
InterstitialSDKService::InterstitialSDKService(const AdContext& context)
    : context_(context), core_(context, kInterstitial, _interstitialAdService) {}

void InterstitialSDKService::Init() {
    // The order matters: InitService reads the adapters made here, and the last two steps call the
    // handle that InitService stores.
    CreateAdapters();
    InitService();
    SetConsent();
    SetStrategy();
}

void InterstitialSDKService::CreateAdapters() {
    _appLovinServiceAdapter = std::make_unique<Adapters::AppLovinServiceAdapter>(context_);
    _appLovinServiceAdapter->Init(context_.config.appLovinInterstitialUnit);
    _ironSourceServiceAdapter = std::make_unique<Adapters::IronSourceServiceAdapter>(context_);
    _ironSourceServiceAdapter->Init();
    _startAppServiceAdapter = std::make_unique<Adapters::StartAppServiceAdapter>(context_);
    _startAppServiceAdapter->Init();
}

void InterstitialSDKService::InitService() {
    // The handles are filled by each adapter's Init. The library receives them in this order:
    // AppLovin, IronSource, StartApp.
    core_.init_service({_appLovinServiceAdapter->appLovinAdapter, _ironSourceServiceAdapter->ironSourceAdapter,
                        _startAppServiceAdapter->startAppAdapter});
}

void InterstitialSDKService::SetConsent() { core_.set_consent(); }
void InterstitialSDKService::SetStrategy() { core_.set_strategy(); }
void InterstitialSDKService::Load(CompletionCallback callback) { core_.load(std::move(callback)); }
void InterstitialSDKService::Show(CompletionCallback callback) { core_.show(std::move(callback)); }

}  // namespace CustomAssets::Scripts::MediatorsService::Service
