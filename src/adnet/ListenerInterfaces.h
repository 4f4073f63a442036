#pragma once
// Declares the library's four listener interfaces in a runtime, so that proxies implementing them can
// be passed to it. A fake library in tests declares them with this too.

namespace bridge {
class InProcessRuntime;
}

namespace adnet {

void define_listener_interfaces(bridge::InProcessRuntime& runtime);

}  // namespace adnet
