#include "engine/scene/SceneQueue.h"

#include <chrono>
#include <string>

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneLoad.h"
#include "engine/scene/SceneLoader.h"

#include <nlohmann/json.hpp>

namespace engine {

SceneQueue::SceneQueue(const ClassRegistry& registry, const SceneCatalog& catalog, Log& log, bool deterministic)
    : registry_(registry), catalog_(catalog), log_(log), deterministic_(deterministic) {}

SceneQueue::~SceneQueue() {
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
    pending_.push_back(std::move(load));
    return true;
}

std::shared_ptr<SceneLoad> SceneQueue::load_async(std::string_view name) {
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    const auto* path = catalog_.find(name);
    if (!path) {
        load->failed_ = true;
        load->error_ = "no scene of that name in the build (scenes: " + catalog_.names() + ")";
        failed(load->name_, load->error_);
        return load;
    }
    auto* progress = &load->progress_;
    load->future_ = std::async(std::launch::async, [p = *path, n = std::string(name), this, progress] {
        return build(p, n, progress);
    });
    pending_.push_back(load);
    return load;
}

std::pair<std::shared_ptr<const nlohmann::json>, bool> SceneQueue::document(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const auto written = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
    if (!ec) {
        std::lock_guard lock(parsed_mutex_);
        for (const Parsed& p : parsed_)
            if (p.file == file && p.size == size && p.written == written) return {p.doc, p.needs_checked};
    }
    auto doc = parse_scene_file(file);
    if (!ec) {
        std::lock_guard lock(parsed_mutex_);
        std::erase_if(parsed_, [&](const Parsed& p) { return p.file == file; });
        parsed_.push_back({file, size, written, doc});
        if (parsed_.size() > 4) parsed_.erase(parsed_.begin());
    }
    return {doc, false};
}

std::unique_ptr<Scene> SceneQueue::build(const std::filesystem::path& file, const std::string& name,
                                         std::atomic<float>* progress) {
    auto [doc, checked] = document(file);
    auto scene = build_scene(*doc, file.string(), name, registry_, progress, !checked);
    if (!checked) {
        // The file's needs hold for every later build of the same document.
        std::lock_guard lock(parsed_mutex_);
        for (Parsed& p : parsed_)
            if (p.doc == doc) p.needs_checked = true;
    }
    return scene;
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
            bool ready = deterministic_ || load.future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!ready) return nullptr;
            try {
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
        load.done_ = true;
        pending_.erase(pending_.begin());
        return scene;
    }
    return nullptr;
}

}  // namespace engine
