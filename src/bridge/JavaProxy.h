#pragma once
// A C++ object that implements a Java interface. The Java side calls its methods by name, on any of
// its threads and also synchronously inside a bridge call; `invoke` is that entry. A derived class binds
// its handlers in its constructor, e.g.
//
//     class LoadListener : public bridge::JavaProxy {
//     public:
//         LoadListener() : JavaProxy("com.example.LoadListener") {
//             bind("onLoaded", &LoadListener::onLoaded);
//             bind("onLoadFailed", &LoadListener::onLoadFailed);
//         }
//         void onLoaded();
//         void onLoadFailed(std::optional<std::string> message);  // a Java String may be null
//     };
//
// Proxies are held by std::shared_ptr: passing one to the Java side shares ownership, so it stays alive
// while the Java side keeps it. Handlers may run on several threads at once; their own state is theirs
// to guard. The bindings themselves are fixed once construction is over and need no lock.

#include <atomic>
#include <cassert>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/Arguments.h"
#include "bridge/JavaValue.h"

namespace bridge {

class JavaProxy {
public:
    explicit JavaProxy(std::string interface_name) : interface_name_(std::move(interface_name)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    [[nodiscard]] const std::string& interface_name() const noexcept { return interface_name_; }
    // True when a handler is bound under `method`.
    [[nodiscard]] bool implements(std::string_view method) const noexcept;

    // The Java side's call of an interface method. Throws JavaError (class: the interface) when the
    // method is not implemented, the arguments fit no handler, or the handler throws.
    JavaValue invoke(std::string_view method, std::span<const JavaValue> args);
    template <class... Args>
    JavaValue invoke(std::string_view method, Args&&... args) {
        const JavaValue list[sizeof...(Args) + 1] = {JavaValue(std::forward<Args>(args))..., JavaValue()};
        return invoke(method, std::span<const JavaValue>(list, sizeof...(Args)));
    }

protected:
    // Binds a member function of the derived class (`&Derived::onLoaded`) under a method name.
    // Only in the constructor: bindings may not change once the proxy can be called.
    template <class R, class Self, class... P>
    void bind(std::string method, R (Self::*handler)(P...)) {
        static_assert(std::is_base_of_v<JavaProxy, Self>);
        Self* self = static_cast<Self*>(this);
        bind_handler(std::move(method), &detail::Signature<P...>::accepts, &detail::Signature<P...>::spelling,
                     [self, handler](std::span<const JavaValue> args) {
                         return detail::Signature<P...>::apply(handler, args, self);
                     });
    }
    template <class R, class Self, class... P>
    void bind(std::string method, R (Self::*handler)(P...) const) {
        static_assert(std::is_base_of_v<JavaProxy, Self>);
        const Self* self = static_cast<const Self*>(this);
        bind_handler(std::move(method), &detail::Signature<P...>::accepts, &detail::Signature<P...>::spelling,
                     [self, handler](std::span<const JavaValue> args) {
                         return detail::Signature<P...>::apply(handler, args, self);
                     });
    }
    // Binds any callable, e.g. a lambda taking `const JavaValue&` to see the raw argument.
    template <class F>
        requires(!std::is_member_function_pointer_v<F>)
    void bind(std::string method, F handler) {
        using Sig = detail::PlainSignature<F>;
        bind_handler(std::move(method), &Sig::accepts, &Sig::spelling,
                     [handler = std::move(handler)](std::span<const JavaValue> args) mutable {
                         return Sig::apply(handler, args);
                     });
    }

private:
    struct Handler {
        std::string method;
        bool (*accepts)(std::span<const JavaValue>);
        std::string (*spelling)();
        std::function<JavaValue(std::span<const JavaValue>)> call;
    };

    void bind_handler(std::string method, bool (*accepts)(std::span<const JavaValue>), std::string (*spelling)(),
                      std::function<JavaValue(std::span<const JavaValue>)> call);

    std::string interface_name_;
    std::vector<Handler> handlers_;  // overloads share a name and are tried in binding order
    std::atomic<bool> invoked_{false};
};

}  // namespace bridge
