/*
 * Encodes an RGB picture as a PNG through stb_image_write, whose implementation is compiled here,
 * and turns a wrong size or a failed write into an exception.
 */
#include "app/frontend/PngWriter.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app {

void PngWriter::write(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb) {
    // Widened to size_t before multiplying, so large sizes do not overflow int.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        throw std::runtime_error("no picture to write to " + file.string());
    // Cleared so that an earlier call's error is not reported as the reason.
    errno = 0;
    if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
        std::string why = errno ? std::string(": ") + std::strerror(errno) : "";
        throw std::runtime_error("cannot write the screenshot " + file.string() + why);
    }
}

}  // namespace app
