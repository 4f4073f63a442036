#pragma once
// The store's rows read straight from page images: those of a damaged write-ahead log laid over the
// file, and whatever the file and its log hold when nothing may be written.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "engine/platform/WriteAheadLog.h"
#include "engine/platform/store/Salvage.h"

namespace engine::store {

// Adds the rows of the store's table found in the image of one page to `out`, each replacing what
// an earlier image said. The table has no rowid, so its pages are an index b-tree's, leaf (10) or
// interior (2), and every cell holds a whole row. A page that is not such a page, or whose rows do
// not read cleanly and in key order, adds nothing; a row too long for its page is left out.
void add_rows_of_page(std::string_view page, std::size_t usable, Values& out);
// What is still readable of a damaged log written over `main`: the store's values with the log's
// page images laid over them, the latest image of each key last.
Values values_of_damaged_log(std::string_view main, const WriteAheadLog::Damage& damage);
// Every value that can be read from the store's file and its log without writing anything.
Values values_in_files(const std::filesystem::path& file, const std::filesystem::path& wal);

}  // namespace engine::store
