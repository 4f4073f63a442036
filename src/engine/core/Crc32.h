#pragma once
// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320), so stored checks stay readable by common
// tools. `crc` continues an earlier sum: crc32(b, crc32(a)) == crc32(a + b).

#include <cstdint>
#include <string_view>

namespace engine {

[[nodiscard]] std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace engine
