#pragma once
// Writes screenshots as PNG files (stb_image_write).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace app {

class PngWriter {
public:
    // `rgb`: width * height * 3 bytes, rows from the top. Throws std::runtime_error when the file
    // cannot be written.
    static void write(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb);
};

}  // namespace app
