/*
 * Moves one encoded drive between the save store and a file, passing its bytes on unchanged in
 * both directions. Exporting reads them from the store, decodes them as a check and for the
 * summary, and writes the file. Importing reads a file of limited size, decodes it, checks its
 * level and car, has GhostReplayer drive it again, and stores it only when the replay makes the
 * recorded time. Each failure goes through a local fail, which prints the reason and gives exit
 * code 2.
 */
#include "app/GhostFiles.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/GhostReplayer.h"
#include "engine/core/Printable.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Log.h"
#include "engine/platform/SqlitePrefStore.h"
#include "game/ghost/BestDrive.h"
#include "game/saved_state/LevelResults.h"

namespace app {

namespace {

constexpr std::size_t kLargestFile = std::size_t{1} << 20;

std::string quoted(const std::filesystem::path& file) { return "'" + engine::printable(file.string()) + "'"; }

// Both directions take the path from here, so with the same options they open the same store.
std::filesystem::path store_file(const Options& o) {
    return engine::pref_store_path(o.data_dir ? *o.data_dir : engine::default_data_dir());
}

// The levels the game has: assets/levels/levelNN.json from 1 on.
int level_count(const std::filesystem::path& assets) {
    // Counts up to the first missing number: with level01, level02 and level04 present the answer
    // is 2. Levels must be numbered without gaps.
    int n = 0;
    while (true) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.json", n + 1);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(assets / "levels" / name, ec)) return n;
        ++n;
    }
}

// The padding keeps the zero of small fractions: 4126 gives "41.26 s" and 4105 gives "41.05 s",
// not "41.5 s".
std::string seconds_text(std::int32_t hundredths) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d s", hundredths / 100, hundredths % 100);
    return buf;
}

// The bytes of a regular file of at most kLargestFile; nothing, with `why`, otherwise.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "there is no such file";
        return std::nullopt;
    }
    // Turns away directories, and also pipes and devices, whose size says nothing and whose
    // reading might not end.
    if (!std::filesystem::is_regular_file(status)) {
        why = "it is not a regular file";
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is not loaded into memory. When the size cannot
    // be had, file_size returns the largest value of its type, and the file is refused here too.
    if (std::filesystem::file_size(file, ec) > kLargestFile) {
        why = "it is larger than any ghost (" + std::to_string(kLargestFile) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read from the buffer and leave the stream's state alone, so this catches a
    // file that could not be opened.
    if (!in && !in.eof()) {
        why = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// The options must hold an export request, as it is read without a check. The store is opened and
// closed within the try block, before the output file is touched.
int export_ghost(const Options& o, std::ostream& out, std::ostream& err) {
    const int level = o.export_ghost->level;
    const auto& file = o.export_ghost->file;
    auto fail = [&](const std::string& why) {
        err << "stuntline: cannot export the ghost of level " << level << " to " << quoted(file) << ": " << why << "\n";
        return 2;
    };
    if (level > level_count(o.assets_dir)) return fail("the game has no level " + std::to_string(level));
    std::string bytes;
    game::BestDrive drive;
    try {
        engine::Log log;
        engine::SqlitePrefStore store(store_file(o), log);
        bytes = store.read_blob(game::drive_key(level));
        if (bytes.empty()) return fail("the level has no best run with its drive");
        // Refuses a damaged drive before a file is made of it, and supplies the time and car for
        // the closing message. What gets written is still the original bytes.
        drive = game::decode_drive(bytes);
    } catch (const game::DriveError& e) {
        return fail(std::string("the kept drive ") + e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Written beside the file and renamed over it, so a stop never leaves half a ghost.
    std::filesystem::path partial = file;
    // Appends to the whole name, "a.ghost" becoming "a.ghost.partial". Staying in the same
    // directory keeps the rename within one file system.
    partial += ".partial";
    {
        // The block closes the stream before the rename, which Windows may refuse for an open
        // file.
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        if (!f) return fail("it cannot be written");
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Small writes may wait in the buffer, so a full disk might show only after the flush; the
        // state is tested after it.
        f.flush();
        if (!f) {
            std::filesystem::remove(partial);
            return fail("it cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial);
        return fail(ec.message());
    }
    out << "wrote the best run of level " << level << " (" << seconds_text(drive.hundredths) << ", car " << drive.car
        << ") to " << quoted(file) << "\n";
    return 0;
}

// Runs the cheap checks first, then the replay, and opens the store last.
int import_ghost(const Options& o, std::ostream& out, std::ostream& err) {
    const auto& file = *o.import_ghost;
    auto fail = [&](const std::string& why) {
        err << "stuntline: cannot import the ghost " << quoted(file) << ": " << why << "\n";
        return 2;
    };
    std::string why;
    const auto bytes = read_small_file(file, why);
    if (!bytes) return fail(why);
    game::BestDrive drive;
    try {
        drive = game::decode_drive(*bytes);
    } catch (const game::DriveError& e) {
        return fail(e.what());
    }
    if (drive.level > level_count(o.assets_dir)) return fail("it is for level " + std::to_string(drive.level) + ", which the game does not have");
    if (drive.car > 9) return fail("it is driven by car " + std::to_string(drive.car) + ", which the game does not have");
    // Played again on this game's level: a run of another layout, or of another version that
    // drives differently, does not make its time.
    GhostReplayer replayer(o.assets_dir);
    const game::DriveReplay replay = replayer.replay(drive);
    // An empty reason means the replay matched the drive. Otherwise it goes into the message along
    // with whatever may explain the difference.
    if (const std::string why = game::why_not_reproduced(replay, drive); !why.empty()) {
        std::string what = "it does not reproduce its time " + saved_state::format_hundredths(drive.hundredths) +
                           " on level " + std::to_string(drive.level) + " of this game (" + why + ")";
        // Another version is no ground for refusal by itself; it is mentioned only once the time
        // was not reproduced.
        if (drive.version != STUNTLINE_VERSION) what += "; it was recorded by version " + engine::printable(drive.version);
        if (const std::string maths = game::maths_note(drive); !maths.empty()) what += "; " + maths;
        return fail(what);
    }
    try {
        engine::Log log;
        engine::SqlitePrefStore store(store_file(o), log);
        store.write_blob(game::imported_key(drive.level), *bytes);
        // A failed save may show only in this count and not as an exception. Without the check the
        // import would report success for a ghost that was not kept.
        if (store.unsaved_count() != 0) return fail("the save store could not keep it: " + store.save_error());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    out << "imported the ghost of level " << drive.level << " (" << seconds_text(drive.hundredths) << ", car "
        << drive.car << ") from " << quoted(file) << "\n";
    return 0;
}

}  // namespace app
