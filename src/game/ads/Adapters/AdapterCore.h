#pragma once
// What the three network adapters share: creating and initialising the network's Java object, and the
// direct load and show on that network behind the adapter's busy flag. Each adapter keeps its own
// fields (credential, busy flag, handle) and hands them to its core.

#include <string>
#include <string_view>

#include "bridge/JavaObject.h"
#include "game/ads/AdContext.h"
#include "game/ads/AdTask.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

class AdapterCore {
public:
    AdapterCore(const AdContext& context, std::string_view java_class, std::string_view prefix, bool& can_call,
                bridge::JavaObject& handle);

    // Creates the Java object, reads the activity, calls "init"(activity, key, third); stores the
    // handle only once "init" has returned. Bridge errors go to the caller.
    void init(const std::string& key, const std::string& third);
    void load(CompletionCallback callback);
    void show(CompletionCallback callback);

private:
    CompletionCallback then_idle(CompletionCallback callback);
    AdResult<bool> load_android();
    AdResult<bool> show_android();

    AdContext context_;
    std::string java_class_;
    std::string prefix_;
    bool& can_call_;
    bridge::JavaObject& handle_;
    AdRequestScope requests_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
