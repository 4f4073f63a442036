#pragma once
// How typed C++ parameters meet bridge values: which values a parameter type accepts (with Java's
// widening int -> long and float -> double), how a value is read out, and the Java name of the type
// for messages. Used by proxies and by classes of the in-process runtime.
//
// Parameter types: bool, std::int32_t, std::int64_t, float, double, std::string (a null String does not
// fit), std::optional<std::string> (null fits), JavaObject (null is the empty handle),
// std::shared_ptr<JavaProxy> (null is nullptr) and JavaValue (anything).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/JavaObject.h"
#include "bridge/JavaValue.h"

namespace bridge::detail {

template <class T>
struct ParamTraits;  // an unsupported parameter type fails to compile here

// The three ways a parameter takes values; each type below names its Java spelling and one of them.
// Only its own kind of value (a text is read out in place).
template <class T>
struct ExactParam {
    static bool accepts(const JavaValue& v) { return v.is<T>(); }
    static std::conditional_t<std::is_scalar_v<T>, T, const T&> get(const JavaValue& v) { return v.get<T>(); }
};
// Its own kind or the narrower one Java widens to it.
template <class T, class Narrow>
struct WideningParam {
    static bool accepts(const JavaValue& v) { return v.is<T>() || v.is<Narrow>(); }
    static T get(const JavaValue& v) {
        if (auto* n = v.get_if<Narrow>()) return *n;
        return v.get<T>();
    }
};
// Its own kind or null, which reads as the type's empty value.
template <class T, class Stored = T>
struct NullableParam {
    static bool accepts(const JavaValue& v) { return v.is<Stored>() || v.is<std::monostate>(); }
    static T get(const JavaValue& v) {
        if (auto* s = v.get_if<Stored>()) return *s;
        return T{};
    }
};

template <>
struct ParamTraits<bool> : ExactParam<bool> {
    static constexpr std::string_view java_name = "boolean";
};

template <>
struct ParamTraits<std::int32_t> : ExactParam<std::int32_t> {
    static constexpr std::string_view java_name = "int";
};

template <>
struct ParamTraits<std::int64_t> : WideningParam<std::int64_t, std::int32_t> {
    static constexpr std::string_view java_name = "long";
};

template <>
struct ParamTraits<float> : ExactParam<float> {
    static constexpr std::string_view java_name = "float";
};

template <>
struct ParamTraits<double> : WideningParam<double, float> {
    static constexpr std::string_view java_name = "double";
};

template <>
struct ParamTraits<std::string> : ExactParam<std::string> {
    static constexpr std::string_view java_name = "String";
};

template <>
struct ParamTraits<std::optional<std::string>> : NullableParam<std::optional<std::string>, std::string> {
    static constexpr std::string_view java_name = "String";
};

template <>
struct ParamTraits<JavaObject> : NullableParam<JavaObject> {
    static constexpr std::string_view java_name = "Object";
};

template <>
struct ParamTraits<std::shared_ptr<JavaProxy>> : NullableParam<std::shared_ptr<JavaProxy>> {
    static constexpr std::string_view java_name = "interface";
};

template <>
struct ParamTraits<JavaValue> {
    static constexpr std::string_view java_name = "Object";
    static bool accepts(const JavaValue&) { return true; }
    static const JavaValue& get(const JavaValue& v) { return v; }
};

template <class T>
using Param = ParamTraits<std::remove_cvref_t<T>>;

// The parameter list of a signature: what it accepts, its Java spelling, and a call through it.
template <class... P>
struct Signature {
    static bool accepts(std::span<const JavaValue> args) {
        if (args.size() != sizeof...(P)) return false;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (Param<P>::accepts(args[I]) && ...);
        }(std::index_sequence_for<P...>{});
    }

    static std::string spelling() {
        std::string text = "(";
        std::size_t n = 0;
        ((text += (n++ ? ", " : ""), text += Param<P>::java_name), ...);
        return text + ")";
    }

    // Calls f(prefix..., converted args...) and gives its result as it is.
    template <class F, class... Prefix>
    static decltype(auto) call(F& f, std::span<const JavaValue> args, Prefix&&... prefix) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
            return std::invoke(f, std::forward<Prefix>(prefix)..., Param<P>::get(args[I])...);
        }(std::index_sequence_for<P...>{});
    }

    // Calls f(prefix..., converted args...); the result becomes a JavaValue (null for void).
    template <class F, class... Prefix>
    static JavaValue apply(F& f, std::span<const JavaValue> args, Prefix&&... prefix) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) -> JavaValue {
            using R = std::invoke_result_t<F&, Prefix..., decltype(Param<P>::get(args[I]))...>;
            if constexpr (std::is_void_v<R>) {
                std::invoke(f, std::forward<Prefix>(prefix)..., Param<P>::get(args[I])...);
                return {};
            } else {
                return JavaValue(std::invoke(f, std::forward<Prefix>(prefix)..., Param<P>::get(args[I])...));
            }
        }(std::index_sequence_for<P...>{});
    }
};

// The parameters of a function pointer, a member function pointer or a function object.
template <class F>
struct FunctionTraits : FunctionTraits<decltype(&std::remove_cvref_t<F>::operator())> {
    static constexpr bool is_member = false;  // a function object is called, not called on an object
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Params = std::tuple<A...>;
    static constexpr bool is_member = false;
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Params = std::tuple<A...>;
    static constexpr bool is_member = true;
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> {
    using Params = std::tuple<A...>;
    static constexpr bool is_member = true;
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...) const> {};

template <class Tuple>
struct SignatureOf;
template <class... P>
struct SignatureOf<std::tuple<P...>> {
    using type = Signature<P...>;
    using without_first = void;
};
template <class First, class... Rest>
struct SignatureOf<std::tuple<First, Rest...>> {
    using type = Signature<First, Rest...>;
    using without_first = Signature<Rest...>;
};

template <class F, bool is_member = FunctionTraits<F>::is_member>
struct MethodSignatureOf {  // member function: the arguments as they stand
    using type = typename SignatureOf<typename FunctionTraits<F>::Params>::type;
};
template <class F>
struct MethodSignatureOf<F, false> {  // callable taking the object first
    using type = typename SignatureOf<typename FunctionTraits<F>::Params>::without_first;
    static_assert(!std::is_void_v<type>, "a method callable takes the object as its first parameter");
};

// A member function (`&C::f`) takes its arguments as they stand; a callable taking `C&` first gets the
// object there and the arguments after it.
template <class F>
using MethodSignature = typename MethodSignatureOf<std::decay_t<F>>::type;

// A function's own parameter list, for constructors and free handlers.
template <class F>
using PlainSignature = typename SignatureOf<typename FunctionTraits<std::decay_t<F>>::Params>::type;

// The Java types of given values, e.g. "(Object, String, null)".
std::string spelling_of(std::span<const JavaValue> args);

}  // namespace bridge::detail
