#pragma once
// The one UTF-8 decoder for text from outside (log lines, the Java bridge): strict, so a sequence
// counts only in its shortest form, never as a surrogate, never above U+10FFFF and never cut off.
// Whoever meets a refused byte deals with that one byte (an escape, a U+FFFD) and goes on with the
// next, so the same bytes are refused the same way everywhere.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;  // 0: no valid sequence starts here
};

// The character whose sequence starts `s`.
[[nodiscard]] constexpr Utf8Char decode_utf8(std::string_view s) noexcept {
    if (s.empty()) return {};
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) n = 2, code = lead & 0x1fu;
    else if (lead >= 0xe0 && lead <= 0xef) n = 3, code = lead & 0x0fu;
    else if (lead >= 0xf0 && lead <= 0xf4) n = 4, code = lead & 0x07u;
    else return {};
    if (s.size() < n) return {};
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0u) != 0x80u) return {};
        code = (code << 6) | (b(i) & 0x3fu);
    }
    constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {static_cast<char32_t>(code), n};
}

}  // namespace engine
