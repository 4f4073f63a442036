/*
 * Queues scene loads and hands the scenes out in the order their loads were started. load builds
 * on the calling thread, load_async on a background one; both go through build, which reuses a
 * compiled source while the file's size and write time are unchanged. take_ready works only on the
 * front of pending_, where it collects background results and drops failed loads. The compiled
 * list is shared between threads under compiled_mutex_, while pending_ and failures_ have no lock,
 * so background tasks must not touch them.
 */
#include "engine/scene/SceneQueue.h"

#include <chrono>
#include <string>

#include "engine/platform/Background.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneLoader.h"


namespace engine {

SceneQueue::SceneQueue(const ClassRegistry& registry, const SceneCatalog& catalog, Log& log, bool deterministic)
    : registry_(registry), catalog_(catalog), log_(log), deterministic_(deterministic) {}

SceneQueue::~SceneQueue() {
    // Running tasks use this queue and write progress into their load, so both must outlive them.
    // Plain loads, and loads whose result was already taken, have no valid future to wait for.
    for (auto& p : pending_)
        if (p->future_.valid()) p->future_.wait();
}

bool SceneQueue::load(std::string_view name) {
    const auto* path = catalog_.find(name);
    if (!path) {
        failed(std::string(name), "no scene of that name in the build (scenes: " + catalog_.names() + ")");
        return false;
    }
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    try {
        load->scene_ = build(*path, std::string(name), &load->progress_);
    } catch (const std::exception& e) {
        failed(std::string(name), e.what());
        return false;
    }
    // The caller gets no handle, so allow_activation_ keeps its default of true and this load
    // cannot hold back those behind it.
    pending_.push_back(std::move(load));
    return true;
}

std::shared_ptr<SceneLoad> SceneQueue::load_async(std::string_view name) {
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    const auto* path = catalog_.find(name);
    if (!path) {
        // This load never enters pending_: it is done and failed as soon as the caller receives
        // it.
        load->failed_ = true;
        load->error_ = "no scene of that name in the build (scenes: " + catalog_.names() + ")";
        failed(load->name_, load->error_);
        return load;
    }
    auto* progress = &load->progress_;
    // Path and name are copied because the task may outlive the caller's string view. The raw
    // progress pointer stays good because pending_ keeps the load until its future has finished.
    load->future_ = run_in_background([p = *path, n = std::string(name), this, progress] {
        return build(p, n, progress);
    });
    pending_.push_back(load);
    return load;
}

namespace {
struct FileVersion {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool known = false;
};
FileVersion version_of(const std::filesystem::path& file) {
    std::error_code ec;
    FileVersion v;
    v.size = std::filesystem::file_size(file, ec);
    // Skipped after a failed size query, since a successful call here would clear the error and
    // make the version look known.
    if (!ec) v.written = std::filesystem::last_write_time(file, ec);
    v.known = !ec;
    return v;
}
}  // namespace

std::shared_ptr<const SceneSource> SceneQueue::compiled(const std::filesystem::path& file) {
    // A file whose size or time cannot be read never matches, which sends build on to read it
    // afresh.
    const FileVersion v = version_of(file);
    if (!v.known) return nullptr;
    std::lock_guard lock(compiled_mutex_);
    for (const Compiled& c : compiled_)
        if (c.file == file && c.size == v.size && c.written == v.written) return c.source;
    return nullptr;
}

std::unique_ptr<Scene> SceneQueue::build(const std::filesystem::path& file, const std::string& name,
                                         std::atomic<float>* progress) {
    if (auto source = compiled(file)) return instantiate_scene(source, name, progress);
    const FileVersion v = version_of(file);  // before reading: a change while reading reads again next time
    // Compiled without holding the lock, so two threads may compile the same file at once; the
    // later one to finish replaces the other's entry below.
    CompiledScene c = compile_scene(parse_scene_file(file), file.string(), name, registry_, progress);
    if (v.known) {
        std::lock_guard lock(compiled_mutex_);
        std::erase_if(compiled_, [&](const Compiled& p) { return p.file == file; });
        compiled_.push_back({file, v.size, v.written, c.source});
        // New entries go to the back, so a fifth file pushes out the one compiled longest ago,
        // however recently it was used. Scenes still sharing that source keep it alive.
        if (compiled_.size() > 4) compiled_.erase(compiled_.begin());
    }
    // The instance built for checking serves as the first scene; it is null when the file defers
    // objects, and one is then built from the source.
    if (c.checked) return std::move(c.checked);
    return instantiate_scene(c.source, name, progress);
}

void SceneQueue::failed(const std::string& name, const std::string& error) {
    log_.error("cannot load scene '" + name + "': " + error);
    ++failures_.count;
    failures_.scene = name;
    failures_.error = error;
}

std::unique_ptr<Scene> SceneQueue::take_ready() {
    while (!pending_.empty()) {
        SceneLoad& load = *pending_.front();
        if (load.future_.valid()) {
            // In deterministic mode this counts as ready at once, and the get below blocks until
            // the task ends.
            bool ready = deterministic_ || load.future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!ready) return nullptr;
            try {
                // Taking the result leaves the future invalid, so later calls for a held-back load
                // skip this block and find the scene in scene_. A fault from the task is rethrown
                // here, so it is logged and counted only when the load's turn comes.
                load.scene_ = load.future_.get();
            } catch (const std::exception& e) {
                load.failed_ = true;
                load.error_ = e.what();
                failed(load.name_, load.error_);
            }
        }
        if (load.failed_) {
            pending_.erase(pending_.begin());
            continue;
        }
        if (!load.allow_activation_) {
            // Held back, and nobody holds the load any more: nothing can ever let it switch on. It
            // goes, with its scene, instead of holding back every load after it for good.
            if (pending_.front().use_count() == 1) {
                log_.info("scene '" + load.name_ + "': a held-back load that nothing holds any more is dropped");
                pending_.erase(pending_.begin());
                continue;
            }
            return nullptr;
        }
        auto scene = std::move(load.scene_);
        // Set before the erase, which may destroy the load if the caller has let go of its handle.
        load.done_ = true;
        pending_.erase(pending_.begin());
        return scene;
    }
    return nullptr;
}

}  // namespace engine
