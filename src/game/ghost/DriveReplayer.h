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
    std::size_t finish_step = 0;  // the steps of the drive it took to get there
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

// Why a replay does not reproduce the run its drive was recorded from; empty when it does. The drive
// must reach the finish with its last step, to the bit; its time must be what its steps take. The clock
// counts frames, and a frame of a slow window holds several steps, so the time may differ from the
// steps' by a frame at each end.
[[nodiscard]] inline std::string why_not_reproduced(const DriveReplay& r, const BestDrive& d) {
    constexpr std::int32_t kFrameSlack = 20;  // hundredths
    if (!r.finished) return "played again " + r.failure;
    const auto steps = static_cast<std::int32_t>(d.steps.size());
    if (r.finish_step != d.steps.size())
        return "played again it crosses the finish " + std::to_string(r.finish_step) + " steps in, not with its last (" +
               std::to_string(steps) + ")";
    const std::int32_t by_steps = steps * 2;  // a step is 0.02 s
    if (d.hundredths < by_steps - kFrameSlack || d.hundredths > by_steps + kFrameSlack)
        return "its " + std::to_string(steps) + " steps take " + std::to_string(by_steps / 100) + "." +
               (by_steps % 100 < 10 ? "0" : "") + std::to_string(by_steps % 100) + " s";
    return {};
}
[[nodiscard]] inline bool reproduces(const DriveReplay& r, const BestDrive& d) { return why_not_reproduced(r, d).empty(); }

}  // namespace game
