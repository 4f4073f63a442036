#pragma once
// What the two advert services share: making the library's mediation service object, handing it the
// adapters, consent and rotation, and turning its listener-based load and show into requests that
// answer a completion callback on the main thread.

#include <string>
#include <string_view>
#include <vector>

#include "bridge/JavaObject.h"
#include "game/ads/AdContext.h"
#include "game/ads/AdTask.h"
#include "game/ads/Strategy/AdRotationTypeWrapper.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

struct ServiceKind {
    std::string_view java_class;
    Strategy::AdRotationTypeWrapper::AdRotationType rotation;
    std::string_view load_line;
    std::string_view show_line;
    std::string_view name;  // for error lines
};

class ServiceCore {
public:
    ServiceCore(const AdContext& context, const ServiceKind& kind, bridge::JavaObject& handle);

    // InitService: the service object, the activity, the adapters in order, "init"; the handle is
    // stored only when all of it has returned.
    void init_service(const std::vector<bridge::JavaObject>& adapters);
    void set_consent();
    void set_strategy();
    void load(CompletionCallback callback);
    void show(CompletionCallback callback);

private:
    AdResult<bool> load_android();
    AdResult<bool> show_android();

    AdContext context_;
    const ServiceKind& kind_;
    bridge::JavaObject& handle_;
    AdRequestScope requests_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Service
