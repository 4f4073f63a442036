// The kept drive's reader on any bytes: a drive, or a DriveError; nothing else. The same bytes with
// their check made to match reach the fields behind it. What it reads, written out again, reads back
// the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Crc32.h"
#include "game/ghost/BestDrive.h"

namespace {

void read(const std::string& bytes) {
    game::BestDrive d;
    try {
        d = game::decode_drive(bytes);
    } catch (const game::DriveError&) {
        return;
    }
    if (game::decode_drive(game::encode_drive(d)) != d) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    if (size >= 4) {
        std::string fixed = bytes.substr(0, size - 4);
        const std::uint32_t c = engine::crc32(fixed);
        for (int i = 0; i < 4; ++i) fixed += static_cast<char>((c >> (8 * i)) & 0xFF);
        read(fixed);
    }
    return 0;
}
