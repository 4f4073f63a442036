#pragma once
// Texts rasterised with SDL2_ttf into one alpha texture, so that the whole UI draws in one call.
// Each distinct (text, pixel size, weight, wrap width, alignment) is rendered once and kept while it
// is used. Texts are packed on shelves (rows of texts of about one height); when the atlas runs full,
// the shelf used least recently (and not in this frame) is emptied for the new text, so texts that
// change all the time (a run clock, a speedometer) recycle their own old rows instead of forcing a
// refill. Only when everything in the atlas is in use this frame is it cleared and refilled.
// The plain faces are DejaVu Sans and DejaVu Sans Bold from Debian's fonts-dejavu-core; without them
// texts are not drawn (one warning). The display face (League Spartan ExtraBold, fonts-league-spartan)
// draws titles, buttons and numbers, and Fork Awesome (fonts-fork-awesome) the icons; without either
// the bold face stands in (one warning), and a display text with a character its face lacks (an
// arrow, a star) is drawn in the bold face whole, so no character goes missing.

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
    static constexpr const char* kDisplayFont = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-ExtraBold.otf";
    static constexpr const char* kIconFont = "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";
    // `font_dir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf. Needs SDL_ttf initialised (TTF_Init).
    TextAtlas(engine::Log& log, const std::filesystem::path& font_dir,
              const std::filesystem::path& display_font = kDisplayFont,
              const std::filesystem::path& icon_font = kIconFont);
    ~TextAtlas() override;
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    std::optional<Placed> place(const Request& request) override;

    // Starts a frame: texts placed from here on are kept until the next begin_frame (see
    // cleared_this_frame).
    void begin_frame() {
        cleared_ = false;
        ++frame_;
    }
    // True when the atlas was cleared since begin_frame: quads placed before it are stale.
    [[nodiscard]] bool cleared_this_frame() const { return cleared_; }

    // Pixels changed since the last call, as rectangles of the R8 image (row length kSize).
    struct Dirty {
        int x, y, w, h;
    };
    [[nodiscard]] std::vector<Dirty> take_dirty() { return std::move(dirty_); }
    [[nodiscard]] const std::uint8_t* pixels() const { return pixels_.data(); }
    [[nodiscard]] std::size_t entry_count() const { return entries_.size(); }
    // How often the atlas was cleared since it was made (each clear re-rasterises the frame's texts
    // and uploads the whole image).
    [[nodiscard]] int clears() const { return clears_; }
    // Clear the whole atlas when it is full instead of recycling shelves: how it used to work, kept
    // so that bench/text_atlas_bench can show both side by side.
    void set_clear_when_full(bool on) { clear_when_full_ = on; }

private:
    struct Shelf {
        int y, height, x;  // x: where the next text goes; 0 on an empty shelf
    };
    struct Entry {
        Placed placed;
        int shelf_y;
        std::uint64_t used;  // the frame it was last placed in
    };
    bool allocate(int w, int h, int& x, int& y);
    bool evict_shelf();
    void clear();

    engine::Log& log_;
    void* face_for(const Request& request) const;  // TTF_Font*
    std::shared_ptr<void> regular_, bold_, display_, icon_;  // TTF_Font
    bool warned_too_large_ = false;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::map<std::string, Entry> entries_;
    std::vector<Dirty> dirty_;
    bool cleared_ = false;
    std::uint64_t frame_ = 0;
    int clears_ = 0;
    bool clear_when_full_ = false;
};

}  // namespace app
