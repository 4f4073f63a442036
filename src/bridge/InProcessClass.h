#pragma once
// A Java class implemented in C++ for the in-process runtime: its full Java name, its constructors,
// its methods and its static fields. Instances are C++ objects of type T held by std::shared_ptr.
//
//     bridge::InProcessClass<Counter> counter("com.example.Counter");
//     counter.constructor([] { return std::make_shared<Counter>(); })
//            .constructor([](std::int32_t start) { return std::make_shared<Counter>(start); })
//            .method("add", &Counter::add)                                   // void Counter::add(int)
//            .method("reset", [](Counter& c) { c.value = 0; })               // a callable gets the object first
//            .static_field("MAX", 100);
//     runtime.define_class(std::move(counter));
//
// A class with the same name defined later replaces this one, which is how tests put a fake library
// in place of the real one. A class without constructors cannot be created (like a Java enum); a class
// without instances uses the default T. Methods of the same name are overloads, tried in order.
// Implementations may be called from any thread and must guard their own state; a Java-style failure is
// a thrown bridge::JavaException.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bridge/Arguments.h"
#include "bridge/JavaValue.h"

namespace bridge {

namespace detail {

struct NoInstance {};

struct InProcessMethod {
    bool (*accepts)(std::span<const JavaValue>);
    std::string (*spelling)();
    std::function<JavaValue(void* self, std::span<const JavaValue>)> call;
};

struct InProcessConstructor {
    bool (*accepts)(std::span<const JavaValue>);
    std::string (*spelling)();
    std::function<std::shared_ptr<void>(std::span<const JavaValue>)> create;
};

struct InProcessClassDef {
    std::string name;
    const std::type_info* type = nullptr;
    std::vector<InProcessConstructor> constructors;
    std::map<std::string, std::vector<InProcessMethod>, std::less<>> methods;
    std::function<JavaValue(void* self, std::string_view method, std::span<const JavaValue>)> any_method;
    std::vector<std::pair<std::string, JavaValue>> statics;
};

}  // namespace detail

template <class T = detail::NoInstance>
class InProcessClass {
public:
    using Instance = T;

    explicit InProcessClass(std::string name) {
        def_.name = std::move(name);
        def_.type = &typeid(T);
    }

    // `factory` takes typed parameters (see Arguments.h) and returns std::shared_ptr<T>.
    template <class F>
    InProcessClass& constructor(F factory) {
        using Sig = detail::PlainSignature<F>;
        def_.constructors.push_back(
            {&Sig::accepts, &Sig::spelling,
             [factory = std::move(factory)](std::span<const JavaValue> args) mutable -> std::shared_ptr<void> {
                 std::shared_ptr<T> instance = Sig::call(factory, args);
                 return instance;
             }});
        return *this;
    }

    // `fn` is a member function of T, or a callable taking T& and then typed parameters. Its result, if
    // any, becomes the call's JavaValue.
    template <class F>
    InProcessClass& method(std::string name, F fn) {
        using Sig = detail::MethodSignature<F>;
        def_.methods[std::move(name)].push_back(
            {&Sig::accepts, &Sig::spelling, [fn = std::move(fn)](void* self, std::span<const JavaValue> args) mutable {
                 return Sig::apply(fn, args, *static_cast<T*>(self));
             }});
        return *this;
    }

    // Receives every call of a method this class does not define, with its name and raw arguments:
    // a catch-all for scriptable fakes.
    InProcessClass& any_method(std::function<JavaValue(T&, std::string_view, std::span<const JavaValue>)> fn) {
        def_.any_method = [fn = std::move(fn)](void* self, std::string_view method, std::span<const JavaValue> args) {
            return fn(*static_cast<T*>(self), method, args);
        };
        return *this;
    }

    InProcessClass& static_field(std::string name, JavaValue value) {
        def_.statics.emplace_back(std::move(name), std::move(value));
        return *this;
    }

    [[nodiscard]] const std::string& name() const noexcept { return def_.name; }
    // For the runtime.
    [[nodiscard]] detail::InProcessClassDef take() && { return std::move(def_); }

private:
    detail::InProcessClassDef def_;
};

}  // namespace bridge
