#pragma once
// Texts rasterised with SDL2_ttf into one alpha texture, so that the whole UI draws in one call.
// Each distinct (text, pixel size, weight, wrap width, alignment) is rendered once and kept while it
// is used; when the atlas runs full it is cleared and refilled with what the current frame needs.
// The fonts are DejaVu Sans and DejaVu Sans Bold from Debian's fonts-dejavu-core; without them texts
// are not drawn (one warning).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/UiDrawList.h"
#include "engine/platform/Log.h"

namespace app {

class TextAtlas final : public TextPlacer {
public:
    static constexpr int kSize = 2048;
    // `font_dir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf. Needs SDL_ttf initialised (TTF_Init).
    TextAtlas(engine::Log& log, const std::filesystem::path& font_dir);
    ~TextAtlas() override;
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    std::optional<Placed> place(const Request& request) override;

    // Starts a frame (see cleared_this_frame).
    void begin_frame() { cleared_ = false; }
    // True when the atlas was cleared since begin_frame: quads placed before it are stale.
    [[nodiscard]] bool cleared_this_frame() const { return cleared_; }

    // Pixels changed since the last call, as rectangles of the R8 image (row length kSize).
    struct Dirty {
        int x, y, w, h;
    };
    [[nodiscard]] std::vector<Dirty> take_dirty() { return std::move(dirty_); }
    [[nodiscard]] const std::uint8_t* pixels() const { return pixels_.data(); }
    [[nodiscard]] std::size_t entry_count() const { return entries_.size(); }

private:
    struct Shelf {
        int y, height, x;
    };
    bool allocate(int w, int h, int& x, int& y);
    void clear();

    engine::Log& log_;
    std::shared_ptr<void> regular_, bold_;  // TTF_Font
    bool warned_too_large_ = false;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::map<std::string, Placed> entries_;
    std::vector<Dirty> dirty_;
    bool cleared_ = false;
};

}  // namespace app
