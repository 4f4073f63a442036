/*
 * Draws each text once into a one-byte-per-pixel atlas and returns where it lies. A miss in the
 * cache picks a face, fits and renders the text, finds room on a shelf, copies its alpha in and
 * notes a dirty rectangle. When room runs out, shelves unused in this frame are emptied, oldest
 * first, or the whole atlas is cleared. Pixels, shelves and entries must change together, since an
 * entry is tied to its shelf by the shelf's y.
 */
#include "app/frontend/TextAtlas.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_ttf.h>

#include "app/frontend/TextFit.h"

namespace app {

namespace {

constexpr int kPad = 2;          // empty pixels around each text, so filtering does not bleed
constexpr int kMaxPixelSize = 512;

// The deleter travels with the pointer, so several members can share one font and it is closed
// once, by the last. The size 32 is a start; place() sets its own before measuring or drawing.
std::shared_ptr<void> open_font(const std::filesystem::path& file) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), 32);
    if (!f) return nullptr;
    return std::shared_ptr<void>(f, [](void* p) { TTF_CloseFont(static_cast<TTF_Font*>(p)); });
}

}  // namespace

TextAtlas::TextAtlas(engine::Log& log, const std::filesystem::path& font_dir, const std::filesystem::path& display_font,
                     const std::filesystem::path& icon_font)
    : log_(log), pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {
    regular_ = open_font(font_dir / "DejaVuSans.ttf");
    bold_ = open_font(font_dir / "DejaVuSans-Bold.ttf");
    if (!bold_) bold_ = regular_;
    if (!regular_) {
        log_.warning("no font at " + (font_dir / "DejaVuSans.ttf").string() +
                     " (Debian package fonts-dejavu-core): texts are not drawn");
        // The other faces may stay null here, because place() gives up first when regular_ is
        // null. Past this point bold_ and display_ are set, if need be by falling back, and just
        // icon_ can be null.
        return;
    }
    display_ = open_font(display_font);
    if (!display_) {
        log_.warning("no display font at " + display_font.string() +
                     " (Debian package fonts-league-spartan): titles and buttons use DejaVu Sans Bold");
        display_ = bold_;
    }
    icon_ = open_font(icon_font);
    if (!icon_) {
        log_.warning("no icon font at " + icon_font.string() + " (Debian package fonts-fork-awesome): icons are not drawn");
    }
}

namespace {

// The next code point of UTF-8 text, or U+FFFD for a broken sequence; advances `i`.
Uint32 next_code_point(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits. For C3 A9, one byte follows: C3 & 1F is 3, and 3 shifted by
    // 6 with 29 added gives E9, the letter é.
    Uint32 cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            // Skips the lead byte alone, so a good character right after a broken one is still
            // read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool face_has_every_character(TTF_Font* font, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Uint32 cp = next_code_point(text, i);
        // Neither of these needs a visible glyph, so a face is not turned down for lacking them.
        if (cp == '\n' || cp == ' ') continue;
        if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

}  // namespace

void* TextAtlas::face_for(const Request& r) const {
    switch (r.font) {
        case TextFont::Icon: return icon_.get();
        case TextFont::Display: {
            auto* display = static_cast<TTF_Font*>(display_.get());
            // One missing character sends the whole text to the bold face, so a title never mixes
            // two faces. The request's bold flag counts for plain text alone.
            return face_has_every_character(display, r.text) ? display_.get() : bold_.get();
        }
        case TextFont::Plain: break;
    }
    return (r.bold ? bold_ : regular_).get();
}

TextAtlas::~TextAtlas() = default;

void TextAtlas::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelves_.clear();
    entries_.clear();
    dirty_.clear();
    // One rectangle over the whole atlas replaces the pending ones. Placements handed out before
    // now point at blank or reused pixels, which the flag and the counter below record.
    dirty_.push_back({0, 0, kSize, kSize});
    cleared_ = true;
    ++clears_;
}

// Sets x and y on success only. The width must already be at most kSize, as the later steps do not
// check it. A shelf 40 high takes heights 28 to 40: 28 * 4 = 112 = 40 * 3 - 8.
bool TextAtlas::allocate(int w, int h, int& x, int& y) {
    // Shelf packing: the first shelf that is tall enough (and not much taller) with room left.
    auto suits = [h](const Shelf& s) { return h <= s.height && h * 4 >= s.height * 3 - 8; };
    auto take = [&](Shelf& s) {
        x = s.x;
        y = s.y;
        s.x += w;
        return true;
    };
    for (auto& s : shelves_)
        if (suits(s) && s.x + w <= kSize) return take(s);
    // Then an emptied shelf, cut to this height when it is taller (the rest stays an empty shelf).
    for (std::size_t i = 0; i < shelves_.size(); ++i) {
        Shelf& s = shelves_[i];
        // A shelf in use cannot be cut, as its texts fill its height; x at 0 means it holds none.
        if (s.x != 0 || s.height < h) continue;
        if (!suits(s)) {
            // An empty shelf 60 high at y 100, asked for 20, becomes 20 at y 100 and 40 at y 120.
            const Shelf rest{s.y + h, s.height - h, 0};
            s.height = h;
            shelves_.insert(shelves_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        }
        // Indexed anew, since the insert may have moved the shelves and left `s` dangling.
        return take(shelves_[i]);
    }
    // The shelves stay sorted by y without gaps, so the last one's end is the first free row.
    int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + h > kSize) return false;
    shelves_.push_back({top, h, 0});
    return take(shelves_.back());
}

bool TextAtlas::evict_shelf() {
    // The shelf whose newest text is the oldest; texts placed in this frame are in use and stay.
    std::map<int, std::uint64_t> newest;  // by shelf y
    for (auto& [key, e] : entries_) newest[e.shelf_y] = std::max(newest[e.shelf_y], e.used);
    auto victim = shelves_.end();
    // Starting at the present frame with a strict comparison spares shelves used in it. In frame
    // 50, with newest uses of 50, 47 and 49, the shelf at 47 goes.
    std::uint64_t oldest = frame_;
    for (auto it = shelves_.begin(); it != shelves_.end(); ++it) {
        auto n = newest.find(it->y);
        const std::uint64_t used = n == newest.end() ? 0 : n->second;
        if (it->x != 0 && used < oldest) {
            oldest = used;
            victim = it;
        }
    }
    if (victim == shelves_.end()) return false;
    // The entries must go with the shelf, or a later lookup would return a place that holds
    // another text.
    std::erase_if(entries_, [y = victim->y](const auto& kv) { return kv.second.shelf_y == y; });
    victim->x = 0;
    // Neighbouring empty shelves become one, so a taller text can use the space; empty shelves at
    // the top give their rows back.
    for (std::size_t i = 1; i < shelves_.size();) {
        if (shelves_[i - 1].x == 0 && shelves_[i].x == 0) {
            // The index stays put after a merge, so a run of three or more empty shelves becomes
            // one.
            shelves_[i - 1].height += shelves_[i].height;
            shelves_.erase(shelves_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    while (!shelves_.empty() && shelves_.back().x == 0) shelves_.pop_back();
    return true;
}

std::optional<TextPlacer::Placed> TextAtlas::place(const Request& r) {
    if (r.text.empty() || !regular_) return std::nullopt;
    int size = std::clamp(r.pixel_size, 1, kMaxPixelSize);
    std::string key(r.text);
    // Holds each input that changes the pixels; leaving one out would return the wrong drawing.
    // The size is the clamped one, so requests for 600 and 512 share an entry.
    key += '\x1f' + std::to_string(size) + (r.bold ? "b" : "r") + static_cast<char>('0' + static_cast<int>(r.font)) +
           std::to_string(r.max_width) +
           static_cast<char>('0' + static_cast<int>(r.align)) + 'h' + std::to_string(r.max_height);
    if (auto it = entries_.find(key); it != entries_.end()) {
        // The stamp also protects the text's shelf from eviction for the rest of this frame.
        it->second.used = frame_;
        return it->second.placed;
    }

    auto* font = static_cast<TTF_Font*>(face_for(r));
    if (!font) return std::nullopt;
    TextMetrics metrics{[font](std::string_view line, int px) {
                            TTF_SetFontSize(font, px);
                            int w = 0, h = 0;
                            TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h);
                            return w;
                        },
                        [font](int px) {
                            TTF_SetFontSize(font, px);
                            return TTF_FontLineSkip(font);
                        }};
    const FittedText fitted = fit_text(r.text, size, std::max(1, r.max_width), r.max_height, metrics);
    // Measuring changed the font's size with each try, so the chosen one must be set again before
    // drawing.
    TTF_SetFontSize(font, fitted.pixel_size);
    const std::string& text = fitted.text;
    bool multiline = text.find('\n') != std::string::npos;
    SDL_Surface* surface = nullptr;
    const SDL_Color white{255, 255, 255, 255};
    if (multiline) {
        TTF_SetFontWrappedAlign(font, r.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : r.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
        // The lines are chosen already: break at the newlines only.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (!surface) return std::nullopt;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> owned(surface, SDL_FreeSurface);
    // One known format, whatever the renderer returns: alpha is then the top 8 bits of each pixel,
    // which the copy below reads.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return std::nullopt;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted(argb, SDL_FreeSurface);

    const int w = argb->w + 2 * kPad, h = argb->h + 2 * kPad;
    if (w > kSize || h > kSize) {
        // Making room would not help: the atlas keeps what it has.
        if (!warned_too_large_) log_.warning("a text is too large to draw: \"" + text.substr(0, 40) + "\"");
        warned_too_large_ = true;
        return std::nullopt;
    }
    int x = 0, y = 0;
    // With clear_when_full_ set, eviction is skipped and a full atlas is cleared at once.
    // Otherwise each eviction empties one shelf in use, so the loop ends.
    bool placed = allocate(w, h, x, y);
    while (!placed && !clear_when_full_ && evict_shelf()) placed = allocate(w, h, x, y);
    if (!placed) {
        clear();  // everything is in use this frame; an empty atlas has room for one text
        allocate(w, h, x, y);
    }
    // The space may have held other texts: the padding must be empty again.
    for (int row = 0; row < h; ++row) std::fill_n(&pixels_[static_cast<std::size_t>(y + row) * kSize + x], w, 0);
    SDL_LockSurface(argb);
    for (int row = 0; row < argb->h; ++row) {
        // Rows are stepped by the pitch, in bytes, as a surface's rows may be longer than its
        // pixels need.
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        std::uint8_t* dst = &pixels_[static_cast<std::size_t>(y + kPad + row) * kSize + x + kPad];
        for (int col = 0; col < argb->w; ++col) dst[col] = static_cast<std::uint8_t>(src[col] >> 24);
    }
    SDL_UnlockSurface(argb);
    // Includes the padding, which was wiped as well.
    dirty_.push_back({x, y, w, h});

    Placed p;
    const float inv = 1.0f / kSize;
    // Leaves the padding out: a text 50 wide placed at x 100 covers 102 to 152, divided by kSize.
    p.uv = glm::vec4((x + kPad) * inv, (y + kPad) * inv, (x + kPad + argb->w) * inv, (y + kPad + argb->h) * inv);
    p.pixels = glm::vec2(argb->w, argb->h);
    // Stored last, after any clear or eviction, so that neither can remove the new entry.
    entries_[key] = Entry{p, y, frame_};
    return p;
}

}  // namespace app
