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
