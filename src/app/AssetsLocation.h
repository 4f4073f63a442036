#pragma once
// Where the game's content is when no --assets is given.

#include <filesystem>

namespace app {

// An installed game keeps its content at a fixed place relative to its executable (for instance
// <prefix>/share/stuntline beside <prefix>/bin), so any install prefix works. `executable` is the
// running program's own file; when no content is there (a build tree), the source tree's assets.
[[nodiscard]] std::filesystem::path assets_dir_for(const std::filesystem::path& executable);

// The same for the running process (its /proc/self/exe).
[[nodiscard]] std::filesystem::path default_assets_dir();

}  // namespace app
