/*
 * Checksums bytes through a 256-entry table built once, on the first call.
 */
#include "engine/core/Crc32.h"

#include <array>

namespace engine {

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Undoes the closing inversion of an earlier sum; the default 0 becomes 0xFFFFFFFF, the usual
    // start.
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace engine
