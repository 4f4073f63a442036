#pragma once
// The named textures of mesh renderers, generated in code (the game ships no pictures): tileable
// RGBA images of kSize x kSize pixels, in the same colour space as the colours of the scene files.
// The names are listed in engine/render/MeshRenderer.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TextureImage {
    int size = 0;
    std::vector<std::uint8_t> rgba;  // rows from v = 0
};

class TextureGenerator {
public:
    static constexpr int kSize = 256;
    [[nodiscard]] static const std::vector<std::string>& names();
    // None for a name that is not one of names().
    [[nodiscard]] static std::optional<TextureImage> generate(std::string_view name);
};

}  // namespace app
