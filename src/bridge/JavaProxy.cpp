/*
 * Dispatches Java-side calls to the handlers a derived class bound in its constructor. The
 * handlers sit in one list in binding order; invoke runs the first whose name and arguments both
 * fit, and its failures leave as a JavaError.
 */
#include "bridge/JavaProxy.h"

#include <exception>

#include "bridge/JavaError.h"

namespace bridge {

bool JavaProxy::implements(std::string_view method) const noexcept {
    for (const auto& h : handlers_) {
        if (h.method == method) return true;
    }
    return false;
}

void JavaProxy::bind_handler(std::string method, bool (*accepts)(std::span<const JavaValue>),
                             std::string (*spelling)(), std::function<JavaValue(std::span<const JavaValue>)> call) {
    assert(!invoked_.load(std::memory_order_relaxed) && "bind proxy handlers in the constructor only");
    handlers_.push_back({std::move(method), accepts, spelling, std::move(call)});
}

JavaValue JavaProxy::invoke(std::string_view method, std::span<const JavaValue> args) {
#ifndef NDEBUG
    invoked_.store(true, std::memory_order_relaxed);
#endif
    // Keeps the last overload seen with this name, which separates a missing method from arguments
    // that fit no overload.
    const Handler* named = nullptr;
    for (const auto& h : handlers_) {
        if (h.method != method) continue;
        named = &h;
        if (!h.accepts(args)) continue;
        try {
            return h.call(args);
        } catch (const JavaError&) {
            // Must precede the std::exception handler, its base: an error from a nested bridge
            // call keeps its own class and member.
            throw;
        } catch (const std::exception& e) {
            throw JavaError(interface_name_, std::string(method), std::string("exception in the proxy: ") + e.what());
        } catch (...) {
            throw JavaError(interface_name_, std::string(method), "exception in the proxy");
        }
    }
    if (named == nullptr) {
        throw JavaError(interface_name_, std::string(method), "the proxy does not implement this method");
    }
    // With several overloads, the message spells out only the last one bound.
    throw JavaError(interface_name_, std::string(method),
                    "wrong arguments: takes " + named->spelling() + ", given " + detail::spelling_of(args));
}

}  // namespace bridge
