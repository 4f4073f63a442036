/*
 * Loads a write-ahead log into memory, keeps its valid frames up to the last commit, and can lay
 * their pages over a copy of the database. Both file readers hand their bytes to parse, which does
 * all the checking; the other methods work from what it stored. Frames hold offsets into the log's
 * own bytes, not pointers, so they stay right when the object is moved.
 */
#include "engine/platform/WriteAheadLog.h"

#include <algorithm>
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
