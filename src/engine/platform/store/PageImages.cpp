#include "engine/platform/store/PageImages.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/store/StoreSchema.h"

namespace engine::store {

namespace {

// A varint of SQLite's file format at `at`, moving `at` past it; nothing when it runs past `end`.
std::optional<std::uint64_t> varint(std::string_view bytes, std::size_t& at, std::size_t end) {
    std::uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) return value;
    }
    return value;
}

}  // namespace

void add_rows_of_page(std::string_view page, std::size_t usable, Values& out) {
    if (page.size() < 12 || usable > page.size()) return;
    const auto type = static_cast<unsigned char>(page[0]);
    if (type != 10 && type != 2) return;
    auto u16 = [&](std::size_t at) {
        return (std::size_t{static_cast<unsigned char>(page[at])} << 8) | static_cast<unsigned char>(page[at + 1]);
    };
    const std::size_t cells = u16(3);
    const std::size_t pointers = type == 10 ? 8 : 12;
    if (pointers + 2 * cells > usable) return;
    const std::size_t max_local = (usable - 12) * 64 / 255 - 23;
    std::vector<std::pair<std::string, std::int32_t>> rows;
    for (std::size_t i = 0; i < cells; ++i) {
        std::size_t at = u16(pointers + 2 * i) + (type == 2 ? 4 : 0);
        const auto payload = varint(page, at, usable);
        if (!payload || at > usable) return;
        if (*payload > max_local) continue;  // the rest is on overflow pages
        const std::size_t end = at + static_cast<std::size_t>(*payload);
        if (end > usable) return;
        std::size_t head = at;
        const auto header_size = varint(page, head, end);
        if (!header_size || *header_size > *payload) return;
        const std::size_t header_end = at + static_cast<std::size_t>(*header_size);
        const auto key_type = varint(page, head, header_end);
        const auto value_type = varint(page, head, header_end);
        // Layout 2 has the checksum after them (NULL: written by another program).
        const auto checksum_type = head < header_end ? varint(page, head, header_end) : std::optional<std::uint64_t>(0);
        if (!key_type || !value_type || !checksum_type || head != header_end || *key_type < 13 || *key_type % 2 == 0)
            return;
        const std::size_t key_size = static_cast<std::size_t>((*key_type - 13) / 2);
        static constexpr std::size_t int_sizes[] = {0, 1, 2, 3, 4, 6, 8, 0, 0, 0};
        auto integer = [&](std::uint64_t type, std::size_t at) {
            std::int64_t number = type == 9 ? 1 : 0;
            if (int_sizes[type] > 0) {
                number = static_cast<signed char>(page[at]);
                for (std::size_t b = 1; b < int_sizes[type]; ++b) number = number * 256 + static_cast<unsigned char>(page[at + b]);
            }
            return number;
        };
        if (*value_type > 9 || *value_type == 7 || *value_type == 0 || *checksum_type > 9 || *checksum_type == 7) return;
        const std::size_t value_size = int_sizes[*value_type];
        std::size_t body = header_end;
        if (body + key_size + value_size + int_sizes[*checksum_type] > end) return;
        std::string key(page.substr(body, key_size));
        body += key_size;
        const std::int64_t value = integer(*value_type, body);
        std::optional<std::int64_t> checksum;
        if (*checksum_type != 0) checksum = integer(*checksum_type, body + value_size);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return;
        if (!rows.empty() && !(rows.back().first < key)) return;  // not in key order: no page of the table
        auto kept = static_cast<std::int32_t>(value);
        (void)check_row(key, kept, checksum);  // a bit flipped since is put right; more is kept as it reads
        rows.emplace_back(std::move(key), kept);
    }
    for (auto& [key, value] : rows) out[std::move(key)] = value;
}

// What is still readable of a damaged log written over `main`: the store's values with the log's
// page images laid over them, the latest image of each key last.
Values values_of_damaged_log(std::string_view main, const WriteAheadLog::Damage& damage) {
    Values values;
    if (RawDb db = open_image(main)) (void)read_all(db.get(), values);
    std::size_t reserved = 0;
    if (main.size() >= 100) reserved = static_cast<unsigned char>(main[20]);
    if (reserved >= damage.page_size) return values;
    const std::size_t usable = damage.page_size - reserved;
    for (std::size_t i = 0; i < damage.pages.size(); ++i) {
        // Page 1 is the schema's; the store's table never lies there.
        std::string_view page = damage.pages[i];
        if (page.size() >= 16 && page.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) continue;
        add_rows_of_page(page, usable, values);
    }
    return values;
}

// Every value that can be read from the store's file and its log without writing anything.
Values values_in_files(const std::filesystem::path& file, const std::filesystem::path& wal) {
    Values values;
    const auto main = file_bytes(file);
    if (!main || main->empty()) return values;
    if (const auto log = file_bytes(wal); log && !log->empty()) {
        if (auto damage = WriteAheadLog::find_damage(*log)) return values_of_damaged_log(*main, *damage);
        if (auto parsed = WriteAheadLog::parse(*log)) {
            if (auto applied = parsed->applied_to(*main, largest_store_image)) {
                if (RawDb db = open_image(*applied); db && read_all(db.get(), values) == SQLITE_OK) return values;
                values.clear();
            }
        }
    }
    if (RawDb db = open_image(*main)) (void)read_all(db.get(), values);
    return values;
}

}  // namespace engine::store
