#pragma once
// A scene load in progress, as returned by Engine::load_scene_async.

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace engine {

class Scene;

class SceneLoad {
public:
    [[nodiscard]] const std::string& scene_name() const { return name_; }
    // While false, the loaded scene waits instead of replacing the active one.
    void set_allow_activation(bool allow) { allow_activation_ = allow; }
    [[nodiscard]] bool allow_activation() const { return allow_activation_; }
    // 0 to 0.9 while the file loads, 0.9 while activation is held back, 1 once active.
    [[nodiscard]] float progress() const { return done_ ? 1.0f : progress_.load() * 0.9f; }
    // True once the scene is active, or once the load has failed.
    [[nodiscard]] bool is_done() const { return done_ || failed_; }
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    friend class SceneQueue;
    std::string name_;
    bool allow_activation_ = true;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    std::atomic<float> progress_{0};
    std::future<std::unique_ptr<Scene>> future_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace engine
