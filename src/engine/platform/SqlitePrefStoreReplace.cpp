#include "engine/platform/SqlitePrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/store/DurableFiles.h"
#include "engine/platform/store/FreshStore.h"
#include "engine/platform/store/OpenedStore.h"
#include "engine/platform/store/Salvage.h"

namespace engine {

using namespace store;

SqlitePrefStore::Opened SqlitePrefStore::replace_damaged(const std::string& why, const Values& keep,
                                                         const Blobs& keep_blobs) {
    // Complete and durable before it takes the store's name, so that a stop at any step leaves
    // either the damaged store (salvaged again at the next start) or the complete fresh one.
    const auto aside = free_aside_name(file_);
    const auto building = with_suffix(aside, building_suffix);
    const auto fresh = with_suffix(aside, fresh_suffix);
    write_fresh_store(building, keep, keep_blobs);
    if (int err = rename_no_replace(building, fresh); err != 0) {
        std::error_code ignored;
        std::filesystem::remove(building, ignored);
        throw std::runtime_error("Cannot name the fresh save store " + fresh.string() + ": " + std::strerror(err));
    }
    sync_directory(file_.parent_path());
    crash_point("replace.fresh-durable");
    // From here on the next start finishes the replacement if this one stops (finish_replacement()).
    const bool with_log = file_size_or_zero(with_suffix(file_, "-wal")) > 0;
    swap_in_fresh(fresh, aside);
    std::string text = "The save store " + file_.string() + " could not be used (" + why + "); moved it to " +
                       aside.string() + (with_log ? " (its write-ahead log to " + with_suffix(aside, "-wal").string() + ")" : "") +
                       " and started a fresh store";
    if (!keep.empty()) text += " with the " + count_of(keep.size(), "value") + " that could be kept";
    log_.warning(text);
    crash_point("replace.logged");
    return open_fresh();
}

void SqlitePrefStore::swap_in_fresh(const std::filesystem::path& fresh, const std::filesystem::path& aside) {
    if (exists_any(file_)) {
        if (int err = rename_no_replace(file_, aside); err != 0)
            throw std::runtime_error("Cannot move the damaged save store " + file_.string() + " aside to " +
                                     aside.string() + ": " + std::strerror(err));
        sync_directory(file_.parent_path());
        crash_point("replace.store-aside");
    }
    move_companions(file_, aside);
    put_fresh_in_place(fresh, file_);
}

SqlitePrefStore::Opened SqlitePrefStore::open_fresh() {
    Opened fresh = open_file();
    if (!fresh.damage.empty())
        throw std::runtime_error("The fresh save store " + file_.string() + " is unusable: " + fresh.damage);
    return fresh;
}

void SqlitePrefStore::finish_replacement() {
    // Files of a replacement that was stopped: "<name>.damaged-<time>.building" or ".fresh".
    const std::string prefix = file_.filename().string() + ".damaged-";
    std::vector<std::filesystem::path> building, fresh;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        if (name.ends_with(building_suffix)) building.push_back(entry.path());
        if (name.ends_with(fresh_suffix)) fresh.push_back(entry.path());
    }
    std::error_code ignored;
    // Never complete: the damaged store it was for is still in place and is salvaged again.
    for (const auto& stale : building) {
        std::filesystem::remove(stale, ignored);
        log_.info("Removed " + stale.string() + ", a fresh save store whose writing was stopped");
    }
    if (fresh.empty()) return;
    // A complete fresh store: it holds everything salvaged and all the session had, so the stopped
    // replacement is finished (two would mean two copies of the game replacing at once: the latest wins).
    std::sort(fresh.begin(), fresh.end());
    const auto latest = fresh.back();
    fresh.pop_back();
    const std::string latest_name = latest.filename().string();
    const auto aside = latest.parent_path() / latest_name.substr(0, latest_name.size() - fresh_suffix.size());
    const long long values = fresh_store_values(latest);
    if (values >= 0) {
        swap_in_fresh(latest, aside);
        log_.warning("The save store " + file_.string() + " was being replaced when the game stopped: moved it to " +
                     aside.string() + " and started a fresh store with the " +
                     count_of(static_cast<std::size_t>(values), "value") + " that could be kept");
    } else {
        fresh.push_back(latest);
    }
    for (const auto& other : fresh) {
        std::filesystem::remove(other, ignored);
        log_.warning("Removed " + other.string() + ", a fresh save store that cannot be used");
    }
}

void SqlitePrefStore::recover_from_damage(std::string what) {
    log_.error("The save store " + file_.string() + " is damaged (" + what +
               "); moving it aside and saving what can be read of it and this session's values to a fresh store");
    Values values;
    Blobs blobs;
    if (db_) {
        (void)read_all(db_.get(), values);
        (void)read_all_blobs(db_.get(), blobs);
    }
    for (const auto& [key, value] : known_) values[key] = value;  // this session's values are the latest
    for (const auto& [name, bytes] : known_blobs_) blobs[name] = bytes;
    close_db(true);
    known_ = std::move(values);
    known_blobs_ = std::move(blobs);
    crash_point("recover.read");
    try {
        adopt(replace_damaged("it is damaged: " + what, known_, known_blobs_));
        unsaved_.clear();
        unsaved_blobs_.clear();
    } catch (const std::exception& e) {
        close_db(false);
        unsaved_.clear();
        for (const auto& [key, value] : known_) unsaved_.insert(key);
        for (const auto& [name, bytes] : known_blobs_) unsaved_blobs_.insert(name);
        log_.error(std::string("Could not start a fresh save store: ") + e.what() +
                   "; this session's values are kept in memory only");
    }
}
}  // namespace engine
