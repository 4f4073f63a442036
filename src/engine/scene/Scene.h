/*
 * Holds the root objects of a scene and, through their child lists, owns the whole tree. Code with
 * a mutable scene edits the root list directly through roots().
 */
#pragma once
// A loaded scene: its name and its root objects.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::vector<std::unique_ptr<GameObject>>& roots() { return roots_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
