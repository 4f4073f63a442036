#include "engine/core/Printable.h"

#include <cstdint>

#include "engine/core/Utf8.h"

namespace engine {

namespace {

// The length of the sequence of a printable character at the start of `s`; 0 when no valid one
// starts there (see Utf8.h) or the character is a C1 control.
std::size_t utf8_length(std::string_view s) {
    const Utf8Char c = decode_utf8(s);
    if (c.code >= 0x80 && c.code <= 0x9f) return 0;
    return c.length;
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
