#pragma once
// The file steps of the save store that must survive a stop at any moment: renames that never
// replace, syncs of files and their folder, and the names a damaged store and its fresh one take.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::store {

void sync_directory(const std::filesystem::path& dir);
bool exists_any(const std::filesystem::path& path);
// Renames without ever replacing an existing file. Returns 0 or an errno value.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

constexpr const char* companion_suffixes[] = {"-wal", "-shm", "-journal"};
// A fresh store is built as "<aside>.building", where <aside> is the name the damaged store moves
// to, and renamed "<aside>.fresh" once it is complete and synced: a ".fresh" file is always whole.
constexpr std::string_view building_suffix = ".building";
constexpr std::string_view fresh_suffix = ".fresh";

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix);
void sync_file(const std::filesystem::path& path);
std::uintmax_t file_size_or_zero(const std::filesystem::path& path);
// "<name>.damaged-<local time>[-n]": a name that neither a file nor its companions nor a fresh
// store being built for it has yet.
std::string local_time_stamp();
std::filesystem::path free_aside_name(const std::filesystem::path& file);
// Moves the companion files of `file` (its log, its index, a journal) beside `aside`. A log left
// behind would be replayed into the fresh store, so each must go. Throws std::runtime_error.
void move_companions(const std::filesystem::path& file, const std::filesystem::path& aside);
// The last step of a replacement: the complete fresh store takes the store's name.
void put_fresh_in_place(const std::filesystem::path& fresh, const std::filesystem::path& file);

}  // namespace engine::store
