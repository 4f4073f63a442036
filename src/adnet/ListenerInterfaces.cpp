/*
 * Defines the load and show listener interfaces, one pair for services and one for adapters.
 */
#include "adnet/ListenerInterfaces.h"

#include <string>
#include <vector>

#include "adnet/JavaNames.h"
#include "bridge/InProcessRuntime.h"

namespace adnet {

void define_listener_interfaces(bridge::InProcessRuntime& runtime) {
    const std::vector<std::string> load = {"onLoaded", "onLoadFailed"};
    const std::vector<std::string> show = {"onDisplayed", "onClicked", "onClosed", "onDisplayFailed", "onReward"};
    // Services and adapters use the same method lists under different names, and expect_listener()
    // compares names, so the two kinds are not interchangeable.
    runtime.define_interface(std::string(java::service_load_listener), load);
    runtime.define_interface(std::string(java::service_show_listener), show);
    runtime.define_interface(std::string(java::adapter_load_listener), load);
    runtime.define_interface(std::string(java::adapter_show_listener), show);
}

}  // namespace adnet
