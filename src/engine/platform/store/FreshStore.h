#pragma once
// A fresh store written whole before it takes the damaged store's name.

#include <filesystem>

#include "engine/platform/store/Salvage.h"

namespace engine::store {

// Writes a complete store holding `values` to `path` and makes it durable. A file left half-written
// by a stop is never read: the next start removes it. Throws std::runtime_error.
void write_fresh_store(const std::filesystem::path& path, const Values& values, const Blobs& blobs);
// The number of values in a complete fresh store at `path`; -1 when it is not one.
long long fresh_store_values(const std::filesystem::path& path);

}  // namespace engine::store
