#include "engine/core/Printable.h"

#include <cstdint>

namespace engine {

namespace {

// The length of the valid UTF-8 sequence of a printable character at the start of `s`; 0 when the
// first byte does not start one (a stray continuation byte, an overlong form, a surrogate, a
// character beyond U+10FFFF, a cut-off sequence) or the character is a C1 control.
std::size_t utf8_length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(0);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) n = 2, code = lead & 0x1fu;
    else if (lead >= 0xe0 && lead <= 0xef) n = 3, code = lead & 0x0fu;
    else if (lead >= 0xf0 && lead <= 0xf4) n = 4, code = lead & 0x07u;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (b(i) & 0x3fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    if (code >= 0x80 && code <= 0x9f) return 0;
    return n;
}

}  // namespace

std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (std::size_t n = utf8_length(text.substr(i)); n > 0) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0xf];
        ++i;
    }
    return out;
}

}  // namespace engine
