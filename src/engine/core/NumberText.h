#pragma once
// Decimal text of floating-point numbers as std::from_chars and std::to_chars give it, also where the
// standard library lacks their floating-point forms (libc++ 13, the web build's).

#include <charconv>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define STUNTLINE_OWN_FLOAT_TEXT 1
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#endif

namespace engine {

// A decimal number, the whole of [first, last) or a prefix, as std::from_chars reads one (no leading
// blanks or '+', no hexadecimal).
inline std::from_chars_result parse_double(const char* first, const char* last, double& value) {
#if defined(STUNTLINE_OWN_FLOAT_TEXT)
    std::string text(first, last);
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find_first_of("xX") != std::string::npos)
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    if (std::isinf(parsed) && text.find_first_of("iI") == std::string::npos)
        return {first + (end - text.c_str()), std::errc::result_out_of_range};
    value = parsed;
    return {first + (end - text.c_str()), std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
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
