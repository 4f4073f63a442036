#pragma once
// Where the game keeps the player's files on the desktop.

#include <filesystem>
#include <string_view>

namespace engine {

// $XDG_DATA_HOME/stuntline when XDG_DATA_HOME is an absolute path (a relative one is ignored, as the
// XDG rules ask), else $HOME/.local/share/stuntline, else the home directory of the user account.
// Only works out the path; throws std::runtime_error when there is no home directory to be found.
[[nodiscard]] std::filesystem::path default_data_dir();

// The save store's file name inside the data directory.
inline constexpr std::string_view pref_store_file_name = "prefs.sqlite";

// Creates `data_dir` when it is missing (readable by its owner only) and returns the save store's
// path inside it, made absolute. Throws std::runtime_error, naming the directory, when it cannot be
// created or is not a directory.
[[nodiscard]] std::filesystem::path pref_store_path(const std::filesystem::path& data_dir);

}  // namespace engine
