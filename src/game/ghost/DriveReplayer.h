#pragma once
// Plays a kept drive again, away from the level on screen, and reports what it did: whether it
// reaches the finish and in what time, the car's pose at every step (what a ghost is drawn from) and
// the step at which it passed each checkpoint (the split times). The application provides one; a
// game without it (a replay's own world) has no ghosts.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/ghost/BestDrive.h"

namespace game {

// The car as it stood before one fixed step: the body in the world, each wheel within the body.
struct CarPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    std::array<glm::vec3, 4> wheel_position{};
    std::array<glm::quat, 4> wheel_rotation{glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0),
                                            glm::quat(1, 0, 0, 0)};
};

struct DriveReplay {
    bool finished = false;
    std::int32_t hundredths = 0;  // the replayed run's time, when it finished
    std::vector<CarPose> track;   // from the clock's start, one pose a step; the last stands at the finish
    // The checkpoints passed, in order: the object's name and the steps from the clock's start.
    std::vector<std::pair<std::string, std::size_t>> splits;
    std::string failure;  // why it did not finish
};

class DriveReplayer {
public:
    virtual ~DriveReplayer() = default;
    [[nodiscard]] virtual DriveReplay replay(const BestDrive& drive) = 0;
    // The level's shipped target drive, as bytes; empty when it has none.
    [[nodiscard]] virtual std::string target(std::int32_t level) = 0;
};

// Whether a replay reproduces the time kept with its drive. The clock counts frames, so a run played
// again with its steps falling differently between frames can end a frame or two apart.
[[nodiscard]] inline bool reproduces(const DriveReplay& r, std::int32_t hundredths) {
    constexpr std::int32_t kFrameSlack = 4;
    return r.finished && r.hundredths >= hundredths - kFrameSlack && r.hundredths <= hundredths + kFrameSlack;
}

}  // namespace game
