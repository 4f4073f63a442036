#pragma once
// The AppLovin network: initialised with the SDK key and the ad unit of the service that owns it.

#include <string>

#include "bridge/JavaObject.h"
#include "game/ads/AdContext.h"
#include "game/ads/Adapters/AdapterCore.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

class AppLovinServiceAdapter {
public:
    explicit AppLovinServiceAdapter(const AdContext& context);

    std::string ApiKey;                // the network's credential, from the build's settings
    bool _canCallInterstitial = true;  // false while a direct load or show waits for its answer
    bridge::JavaObject appLovinAdapter;   // empty until Init has finished

    void Init(const std::string& adUnitID);
    // Direct load and show on this network; refused at once while one is waiting.
    void Load(CompletionCallback callback);
    void Show(CompletionCallback callback);

private:
    AdapterCore core_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
