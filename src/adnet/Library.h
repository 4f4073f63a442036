#pragma once
// The advert-mediation library stand-in. Constructing it defines the library's Java classes and
// interfaces in an in-process runtime (replacing any of the same names):
//
//   "com.service.sdk.ad.service.korvo.KorvoInterstitialAdService", "...KorvoRewardAdService":
//       collectAdapter(adapter), init(activity), requestConsent(), setStrategy(rotation),
//       load(IAdService$LoadAdListener), show(IAdService$ShowAdListener)
//   "com.service.adapter.applovin.AppLovinAdapter", "...ironsource.IronSourceAdapter",
//   "...startapp.StartAppAdapter":
//       init(activity, credential, ad unit), load(AdLoadMediatorCallback), show(AdShowMediatorCallback)
//   "com.service.sdk.ad.common.AdRotationType": static fields Queue, Waterfall, Random
//   and the four listener interfaces.
//
// The library answers from its own worker threads (see Config). Destroying it, or shutdown(), joins
// them; requests not yet answered then stay unanswered, and later calls on its objects are Java
// exceptions. The presenter and the log must outlive the library; the runtime need not.

#include <memory>

#include "adnet/Config.h"
#include "adnet/Presenter.h"
#include "bridge/InProcessRuntime.h"
#include "engine/platform/Log.h"

namespace adnet {

class LibraryCore;

class Library {
public:
    Library(bridge::InProcessRuntime& runtime, Config config, Presenter& presenter, engine::Log& log);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Not from a listener call (that runs on a worker).
    void shutdown();
    [[nodiscard]] const Config& config() const;

private:
    std::shared_ptr<LibraryCore> core_;
};

}  // namespace adnet
