#pragma once
// Numbers as text, the same on every machine whatever its locale: one reader for every decimal
// number the game takes from text (the command line, the driver's scripts and the inspector, the
// environment, a figure it shows and reads back), and the shortest text of a floating-point number.
// std::from_chars and std::to_chars do the work, also where the standard library lacks their
// floating-point forms (libc++ 13, the web build's). The control files keep their own reader: they
// hold hexadecimal floats, exact to the bit.

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define STUNTLINE_OWN_FLOAT_TEXT 1
#include <cstdio>
#include <cstdlib>
#endif

namespace engine {

enum class NumberError { None, NotANumber, OutOfRange };

template <class T>
struct NumberRead {
    T value{};
    NumberError error = NumberError::NotANumber;
    [[nodiscard]] explicit operator bool() const { return error == NumberError::None; }
};

namespace detail {

#if defined(STUNTLINE_OWN_FLOAT_TEXT)
// The decimal form std::from_chars takes: [-]digits[.digits][(e|E)[+|-]digits], a digit in the first
// two parts; strtod would take blanks, '+', hexadecimal, inf and nan besides, so they are kept from it.
inline bool plain_decimal(std::string_view s, bool& nonzero) {
    std::size_t i = s.starts_with('-') ? 1 : 0, digits = 0;
    nonzero = false;
    auto run = [&] {
        std::size_t n = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++n) nonzero = nonzero || s[i] != '0';
        return n;
    };
    digits += run();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += run();
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const bool mantissa_nonzero = nonzero;
        if (run() == 0) return false;
        nonzero = mantissa_nonzero;
    }
    return i == s.size();
}
#endif

template <class T>
NumberRead<T> read_real(std::string_view text) {
    NumberRead<T> r;
#if defined(STUNTLINE_OWN_FLOAT_TEXT)
    // The web build's C library (musl) reads '.' as the decimal point in every locale.
    bool nonzero = false;
    if (!plain_decimal(text, nonzero)) return r;
    const std::string copy(text);
    const double parsed = std::strtod(copy.c_str(), nullptr);
    const bool too_small = parsed == 0 && nonzero;
    if (too_small || !(std::fabs(parsed) <= static_cast<double>(std::numeric_limits<T>::max())) ||
        (nonzero && static_cast<T>(parsed) == 0)) {
        r.error = NumberError::OutOfRange;
        return r;
    }
    r.value = static_cast<T>(parsed);
    r.error = NumberError::None;
#else
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, r.value);
    if (p != end) r.error = NumberError::NotANumber;
    else if (ec == std::errc::result_out_of_range) r.error = NumberError::OutOfRange;
    // from_chars takes "inf" and "nan": they are not numbers here.
    else if (ec == std::errc() && std::isfinite(r.value)) r.error = NumberError::None;
    if (!r) r.value = T{};
#endif
    return r;
}

template <class T>
NumberRead<T> read_whole(std::string_view text) {
    NumberRead<T> r;
    const char* end = text.data() + text.size();
    // from_chars takes neither blanks nor '+' nor a "0x", and no locale changes what it reads.
    auto [p, ec] = std::from_chars(text.data(), end, r.value);
    if (ec == std::errc::result_out_of_range && p == end) r.error = NumberError::OutOfRange;
    else if (ec == std::errc() && p == end) r.error = NumberError::None;
    if (!r) r.value = T{};
    return r;
}

}  // namespace detail

// All of `text` as one decimal number of type T: an optional '-' (for signed types), digits, and for
// floating-point types a fraction after a '.' and an exponent. Not a number: an empty text, blanks,
// a leading '+', hexadecimal, "inf" and "nan", a ',' for the point, anything after the number. Out of
// range: a number T cannot hold (a real so small that it would read as 0 too). Ranges of meaning
// (0 or more, 1 to 40) are the caller's to check.
template <class T>
[[nodiscard]] NumberRead<T> read_number(std::string_view text) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_floating_point_v<T>) return detail::read_real<T>(text);
    else return detail::read_whole<T>(text);
}

// N numbers with `separator` between them ("1280x720", "0,0,0,40"), each as read_number reads it;
// nothing when any of them is not one or there are more or fewer than N.
template <class T, std::size_t N>
[[nodiscard]] std::optional<std::array<T, N>> read_numbers(std::string_view text, char separator) {
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t at = text.size();
        if (i + 1 < N && (at = text.find(separator)) == std::string_view::npos) return std::nullopt;
        const auto one = read_number<T>(text.substr(0, at));
        if (!one) return std::nullopt;
        out[i] = one.value;
        if (i + 1 < N) text.remove_prefix(at + 1);
    }
    return out;
}

// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter.
template <class T>
std::string shortest_text(T value) {
#if defined(STUNTLINE_OWN_FLOAT_TEXT)
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        const T back = static_cast<T>(std::strtod(buffer, nullptr));
        if (back == value && (sizeof(T) == sizeof(double) || std::strtof(buffer, nullptr) == value)) break;
    }
    // buffer: [-]d[.ddd]e(+|-)xx
    std::string text(buffer);
    std::string sign = text[0] == '-' ? "-" : "";
    if (!sign.empty()) text.erase(0, 1);
    const auto e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1) scientific += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp_text;
    std::string fixed;
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        fixed = digits.size() <= whole ? digits + std::string(whole - digits.size(), '0')
                                       : digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
#else
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
#endif
}

}  // namespace engine
