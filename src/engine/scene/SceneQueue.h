#pragma once
// Scene loads by name: plain ones (the file is read at once and the scene replaces the active one at
// the next frame) and background ones (read on a worker thread; the scene may be held back until it
// is allowed to switch on). Loads switch on in the order they were started, one a frame, and a
// held-back load holds back those after it. The engine installs what `take_ready` hands it.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <atomic>

namespace engine {

class ClassRegistry;
class Log;
class Scene;
class SceneLoad;
class SceneSource;
struct SceneCatalog;

class SceneQueue {
public:
    // `deterministic`: a background load is waited for when its turn comes, so that the frame a
    // scene switches on does not depend on the machine's speed (headless runs).
    SceneQueue(const ClassRegistry& registry, const SceneCatalog& catalog, Log& log, bool deterministic);
    ~SceneQueue();  // waits for loads still running: their scenes refer to the registry
    SceneQueue(const SceneQueue&) = delete;
    SceneQueue& operator=(const SceneQueue&) = delete;

    // Reads the scene now. An unknown name or a broken file is logged and returns false.
    bool load(std::string_view name);
    // Never null: a failed load comes back in its failed state, with an error line logged.
    std::shared_ptr<SceneLoad> load_async(std::string_view name);
    // The scene whose turn it is to switch on, once it is read and allowed; null otherwise.
    [[nodiscard]] std::unique_ptr<Scene> take_ready();

    // Loads that failed so far, and the last one's scene and fault (for a run that cannot go on
    // without it to end with the reason).
    struct Failures {
        std::size_t count = 0;
        std::string scene, error;
    };
    [[nodiscard]] const Failures& failures() const { return failures_; }

private:
    // What the file says, compiled: read and checked again only when the file changed since. A level
    // scene is loaded again for every restart and every next level; building it from the compiled
    // form leaves its levels but the one played unbuilt.
    std::shared_ptr<const SceneSource> compiled(const std::filesystem::path& file);
    std::unique_ptr<Scene> build(const std::filesystem::path& file, const std::string& name, std::atomic<float>* progress);
    void failed(const std::string& name, const std::string& error);

    struct Compiled {
        std::filesystem::path file;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::shared_ptr<const SceneSource> source;
    };
    std::mutex compiled_mutex_;  // background loads compile on their own threads
    std::vector<Compiled> compiled_;

    const ClassRegistry& registry_;
    const SceneCatalog& catalog_;
    Log& log_;
    bool deterministic_;
    std::vector<std::shared_ptr<SceneLoad>> pending_;
    Failures failures_;
};

}  // namespace engine
