#include "engine/platform/WriteAheadLog.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <fstream>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t header_size = 32;
constexpr std::size_t frame_header_size = 24;
constexpr std::uint32_t magic_little = 0x377f0682;  // the low bit says which byte order the checksums use
constexpr std::uint32_t format_version = 3007000;

// Does no bounds check: the caller must make sure that at + 4 bytes exist. Reading through
// unsigned char keeps bytes above 127 from being sign-extended into the higher bits.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t little_endian(std::string_view bytes, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}

struct Checksum {
    std::uint32_t s0 = 0, s1 = 0;
    bool big = true;
    // Over `bytes`, a multiple of 8 long, going on from the sums so far.
    void add(std::string_view bytes) {
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint32_t x0 = big ? big_endian(bytes, i) : little_endian(bytes, i);
            const std::uint32_t x1 = big ? big_endian(bytes, i + 4) : little_endian(bytes, i + 4);
            // Each sum feeds the other, so the order of these two lines matters, and overflow
            // wraps by design. From zero, the words 1 and 2 give s0 = 1, s1 = 3; the same words
            // again give 5 and 10.
            s0 += x0 + s1;
            s1 += x1 + s0;
        }
    }
};

std::optional<std::string> file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // Trims the string to what was really read, in case the file shrank after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::optional<WriteAheadLog> WriteAheadLog::parse(std::string bytes, bool to_first_commit) {
    if (bytes.size() < header_size) return std::nullopt;
    const std::string_view view(bytes);
    const std::uint32_t magic = big_endian(view, 0);
    const std::uint32_t page_size = big_endian(view, 8);
    // Masking the low bit accepts both byte orders. The last test passes powers of two only: 4096
    // & 4095 is 0, while 1000 & 999 is 992.
    if ((magic & ~1u) != magic_little || big_endian(view, 4) != format_version || page_size < 512 ||
        page_size > 65536 || (page_size & (page_size - 1)) != 0)
        return std::nullopt;
    Checksum sum;
    sum.big = (magic & 1u) != 0;
    // The same sums run on into the frames, so each frame's checksum also vouches for everything
    // before it.
    sum.add(view.substr(0, 24));
    if (sum.s0 != big_endian(view, 24) || sum.s1 != big_endian(view, 28)) return std::nullopt;

    WriteAheadLog log;
    log.page_size_ = page_size;
    log.checkpoints_ = big_endian(view, 12);
    log.salt1_ = big_endian(view, 16);
    const std::uint32_t salt2 = big_endian(view, 20);
    std::vector<Frame> frames;
    for (std::size_t at = header_size; at + frame_header_size + page_size <= view.size();
         at += frame_header_size + page_size) {
        const std::uint32_t page = big_endian(view, at);
        if (page == 0 || big_endian(view, at + 8) != log.salt1_ || big_endian(view, at + 12) != salt2) break;
        // Only the page number and commit size are summed from the frame header; the salts were
        // compared above.
        sum.add(view.substr(at, 8));
        sum.add(view.substr(at + frame_header_size, page_size));
        if (sum.s0 != big_endian(view, at + 16) || sum.s1 != big_endian(view, at + 20)) break;
        frames.push_back({page, at + frame_header_size});
        // A non-zero size marks a commit. Until one comes, frames wait in the local list, so an
        // unfinished transaction at the end is dropped.
        if (const std::uint32_t pages = big_endian(view, at + 4); pages != 0) {
            log.frames_.insert(log.frames_.end(), frames.begin(), frames.end());
            frames.clear();
            log.database_pages_ = pages;
            if (to_first_commit) break;
        }
    }
    log.bytes_ = std::move(bytes);
    return log;
}

namespace {

constexpr std::uint32_t page_sizes[] = {512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};

// How the frames of a log are laid out and checked; from its header, or guessed from its frames when
// the header is damaged.
struct Layout {
    std::uint32_t page_size = 0;
    bool big = true;  // the checksums' byte order
    std::uint32_t salt1 = 0, salt2 = 0;
    std::uint32_t start0 = 0, start1 = 0;  // the sums the first frame's checksum goes on from
};

struct Scan {
    std::vector<std::size_t> kept;  // offsets of the page images of the frames that hold, in order
    std::size_t frames = 0;         // frames in the file
    std::size_t first_bad = 0;      // the first frame that does not hold
    std::size_t held_after = 0;     // kept frames after it
    bool damaged = false;           // committed frames that hold come after one that does not
};

// Checks every frame on its own: its salts are the log's, and its checksum goes on from the sums the
// frame before it stored (whether or not that frame holds), so one damaged frame breaks no later one.
Scan scan(std::string_view view, const Layout& layout) {
    Scan result;
    const std::size_t frame_size = frame_header_size + layout.page_size;
    if (view.size() < header_size + frame_size) return result;
    result.frames = (view.size() - header_size) / frame_size;
    std::vector<std::size_t> run;  // frames that hold since the last one that did not
    bool broken = false;           // a frame that does not hold came before the run
    bool seen_bad = false;
    for (std::size_t i = 0; i < result.frames; ++i) {
        const std::size_t at = header_size + i * frame_size;
        Checksum sum;
        sum.big = layout.big;
        if (i == 0) {
            sum.s0 = layout.start0;
            sum.s1 = layout.start1;
        } else {
            sum.s0 = big_endian(view, at - frame_size + 16);
            sum.s1 = big_endian(view, at - frame_size + 20);
        }
        bool holds = big_endian(view, at) != 0 && big_endian(view, at + 8) == layout.salt1 &&
                     big_endian(view, at + 12) == layout.salt2;
        if (holds) {
            sum.add(view.substr(at, 8));
            sum.add(view.substr(at + frame_header_size, layout.page_size));
            holds = sum.s0 == big_endian(view, at + 16) && sum.s1 == big_endian(view, at + 20);
        }
        if (!holds) {
            run.clear();
            if (!seen_bad) result.first_bad = i;
            seen_bad = true;
            broken = true;
            continue;
        }
        run.push_back(at + frame_header_size);
        if (big_endian(view, at + 4) != 0) {  // a commit: the run so far is whole
            result.kept.insert(result.kept.end(), run.begin(), run.end());
            if (broken) {
                result.damaged = true;
                result.held_after += run.size();
            }
            run.clear();
        }
    }
    if (!seen_bad) result.first_bad = result.frames;
    return result;
}

void put_big_endian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

}  // namespace

std::optional<WriteAheadLog::Damage> WriteAheadLog::find_damage(std::string_view view) {
    if (view.size() < header_size) return std::nullopt;
    const std::uint32_t magic = big_endian(view, 0);
    const std::uint32_t header_page_size = big_endian(view, 8);
    const bool magic_holds = (magic & ~1u) == magic_little;
    const bool size_holds = std::find(std::begin(page_sizes), std::end(page_sizes), header_page_size) !=
                            std::end(page_sizes);
    const std::uint32_t stored0 = big_endian(view, 24), stored1 = big_endian(view, 28);
    // The sums of the header's first 24 bytes as they read, and as they would read with the layout
    // that the frames show put back into it.
    auto header_sums = [&](const Layout& layout) {
        std::string header(view.substr(0, 24));
        put_big_endian(header, 0, magic_little | (layout.big ? 1u : 0u));
        put_big_endian(header, 4, format_version);
        put_big_endian(header, 8, layout.page_size);
        put_big_endian(header, 16, layout.salt1);
        put_big_endian(header, 20, layout.salt2);
        Checksum sum;
        sum.big = layout.big;
        sum.add(header);
        return std::pair{sum.s0, sum.s1};
    };

    Layout best;
    Scan found;
    bool header_holds = false;
    if (magic_holds && size_holds && big_endian(view, 4) == format_version) {
        Layout layout{header_page_size, (magic & 1u) != 0, big_endian(view, 16), big_endian(view, 20), stored0, stored1};
        header_holds = header_sums(layout) == std::pair{stored0, stored1};
        if (header_holds) {
            found = scan(view, layout);
            if (!found.damaged) return std::nullopt;
            best = layout;
        }
    }
    if (!header_holds) {
        // The frames of the log's current pass start at the top, so the first two frames' salts are
        // the log's (an older pass further down must never be taken for it); the sums of the first
        // frame go on from the header's stored sums, or from those of the header put right.
        for (std::uint32_t page_size : page_sizes) {
            if (size_holds && page_size != header_page_size) continue;
            const std::size_t frame_size = frame_header_size + page_size;
            for (bool big : {true, false}) {
                if (magic_holds && big != ((magic & 1u) != 0)) continue;
                for (std::size_t from : {std::size_t{0}, frame_size}) {
                    if (view.size() < header_size + from + frame_size) continue;
                    Layout layout{page_size, big, big_endian(view, header_size + from + 8),
                                  big_endian(view, header_size + from + 12), stored0, stored1};
                    for (int start = 0; start < 2; ++start) {
                        if (start == 1) std::tie(layout.start0, layout.start1) = header_sums(layout);
                        Scan tried = scan(view, layout);
                        if (tried.kept.size() > found.kept.size()) {
                            found = std::move(tried);
                            best = layout;
                        }
                    }
                }
            }
        }
        if (found.kept.empty()) return std::nullopt;  // nothing SQLite would have applied either
    }

    Damage damage;
    damage.page_size = best.page_size;
    const std::uint32_t checkpoints = big_endian(view, 12);
    // The lineage is sure when the header, put right, is the one its checksum was made over.
    if (header_holds || header_sums(best) == std::pair{stored0, stored1}) damage.lineage = best.salt1 - checkpoints;
    if (!header_holds)
        damage.what = "its header does not hold, though " + std::to_string(found.kept.size()) + " committed frames do";
    else
        damage.what = "frame " + std::to_string(found.first_bad + 1) + " does not hold its checksum, though " +
                      std::to_string(found.held_after) + " committed frames after it do";
    damage.pages.reserve(found.kept.size());
    for (std::size_t at : found.kept) damage.pages.emplace_back(view.substr(at, best.page_size));
    return damage;
}

std::optional<WriteAheadLog> WriteAheadLog::read(const std::filesystem::path& file) {
    auto bytes = file_bytes(file);
    if (!bytes) return std::nullopt;
    return parse(std::move(*bytes));
}

std::optional<std::uint32_t> WriteAheadLog::settled_lineage(const std::filesystem::path& file) {
    auto bytes = file_bytes(file);
    if (!bytes) return std::nullopt;
    auto log = parse(std::move(*bytes), true);
    // Without a checkpoint or a commit the salts may still be redrawn.
    if (!log || (log->checkpoints_ == 0 && !log->has_commit())) return std::nullopt;
    return log->lineage();
}

std::optional<std::string> WriteAheadLog::applied_to(std::string_view database, std::size_t limit) const {
    // Widened before multiplying, so a large database can't overflow 32 bits.
    const std::size_t size = frames_.empty() ? database.size() : std::size_t{database_pages_} * page_size_;
    if (size > limit) return std::nullopt;
    std::string image(database.substr(0, std::min(size, database.size())));
    image.resize(size, '\0');
    for (const auto& frame : frames_) {
        const std::size_t at = std::size_t{frame.page - 1} * page_size_;
        // Later frames overwrite earlier ones for the same page, so log order must be kept. Pages
        // past the committed size are skipped.
        if (at + page_size_ <= image.size()) std::copy_n(bytes_.data() + frame.offset, page_size_, image.data() + at);
    }
    return image;
}

}  // namespace engine
