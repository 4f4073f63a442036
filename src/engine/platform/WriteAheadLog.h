#pragma once
// An SQLite write-ahead log file, read as SQLite's recovery reads it: the header, then the frames
// whose salts and running checksum hold, up to the last commit. Lets the save store judge a log
// before SQLite applies it to the file beside it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class WriteAheadLog {
public:
    // The log in `bytes`; empty when they hold no valid log header (SQLite then applies nothing).
    [[nodiscard]] static std::optional<WriteAheadLog> parse(std::string bytes, bool to_first_commit = false);
    // The log in `file`; empty when there is no file or no valid header.
    [[nodiscard]] static std::optional<WriteAheadLog> read(const std::filesystem::path& file);
    // A log that SQLite would read only in part, or not at all, while intact committed frames follow
    // the damage: its header does not hold, or a frame's checksum fails with such frames after it.
    struct Damage {
        std::string what;  // where the damage lies, for the log
        // The log's lineage (below), when what is left of its header still says it for sure.
        std::optional<std::uint32_t> lineage;
        std::uint32_t page_size = 0;
        // The images of the pages in the frames that hold, in the order they were written: every
        // frame of an unbroken run of frames up to the run's last commit.
        std::vector<std::string> pages;
    };
    // The damage of the log in `bytes`; nothing when the log reads through as SQLite reads it (a
    // torn last frame, or the frames of an earlier pass over the file, are no damage).
    [[nodiscard]] static std::optional<Damage> find_damage(std::string_view bytes);

    // The lineage (below) of the log in `file` once it is settled: SQLite draws a log's salts when
    // the first commit goes into a log that has never started over, and from then on they hold.
    [[nodiscard]] static std::optional<std::uint32_t> settled_lineage(const std::filesystem::path& file);

    // Stays the same from when SQLite starts a log until the log file is removed: the header's first
    // salt and its checkpoint count both go up by one each time the log starts over from the top.
    [[nodiscard]] std::uint32_t lineage() const noexcept { return salt1_ - checkpoints_; }
    // True when the log holds a committed transaction, which SQLite would apply.
    [[nodiscard]] bool has_commit() const noexcept { return !frames_.empty(); }
    // The database file's bytes as they read with the committed frames applied; empty when that
    // would be larger than `limit` bytes.
    [[nodiscard]] std::optional<std::string> applied_to(std::string_view database, std::size_t limit) const;

private:
    struct Frame {
        std::uint32_t page;
        std::size_t offset;  // of the page's bytes in `bytes_`
    };
    std::string bytes_;
    std::uint32_t page_size_ = 0;
    std::uint32_t checkpoints_ = 0;
    std::uint32_t salt1_ = 0;
    std::uint32_t database_pages_ = 0;  // after the last commit
    std::vector<Frame> frames_;         // up to and with the last commit
};

}  // namespace engine
