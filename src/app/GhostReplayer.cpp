/*
 * Drives a recorded run again in a world of its own and reports what came of it. replay builds a
 * Runtime, hands it a ReplayTape as the source of the car's controls, and lets an AutoPlayer bring
 * up the level; it then runs frames until the tape is done, the player stops or the game quits.
 * The tape gathers poses, checkpoints and the finish in its result, which replay returns. Loading
 * a level's target ghost from the assets is separate and only yields the file's bytes.
 */
#include "app/GhostReplayer.h"

#include <cstdio>
#include <fstream>

#include "app/AutoPlayer.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/time/Time.h"
#include "game/GameClasses.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"
#include "game/saved_state/LevelResults.h"
#include "vehicle/CarController.h"
#include "vehicle/ControlTape.h"

namespace app {

namespace {

// Steps the drive gets to reach the finish after its last control: a finish line crossed by the
// last step counts at the next; more is a drive that stops short.
constexpr std::size_t kStepsPastTheEnd = 100;

// The body's pose is in world space, the wheels' poses are relative to the body. A missing wheel
// keeps its slot with the default pose, so the indexes still match the car's wheels.
game::CarPose pose_of(const vehicle::CarController& car) {
    const engine::GameObject& body = car.game_object();
    game::CarPose p;
    p.position = body.position();
    p.rotation = body.rotation();
    const glm::mat4 to_body = glm::inverse(body.world_matrix());
    // Takes the body's turn out of a wheel's: a wheel turned exactly like the body comes out with
    // no rotation.
    const glm::quat unturn = glm::inverse(p.rotation);
    for (std::size_t w = 0; w < car.wheels.size() && w < 4; ++w) {
        if (!car.wheels[w]) continue;
        p.wheel_position[w] = glm::vec3(to_body * glm::vec4(car.wheels[w]->position(), 1));
        p.wheel_rotation[w] = unturn * car.wheels[w]->rotation();
    }
    return p;
}

// Gives the car the drive's controls while the clock runs, as the player's world recorded them, and
// notes the car's pose before each step and the checkpoints it passes.
class ReplayTape final : public vehicle::ControlTape {
public:
    explicit ReplayTape(const game::BestDrive& drive) : drive_(drive) {}

    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override {
        // Cleared first, so that each early return below leaves the car without input.
        controls = {};
        auto* clock = game::RunClock::instance.get();
        if (done_ || !clock || !clock->started()) return;
        // Started but no longer running means the finish was reached. The final pose is added
        // without a step, so a finish at step 500 leaves 501 poses in the track.
        if (!clock->running()) {
            done_ = true;
            result.finished = true;
            result.hundredths = saved_state::to_hundredths(clock->seconds());
            result.finish_step = next_;
            result.track.push_back(pose_of(car));
            return;
        }
        // While the clock is held neither the track nor next_ moves; otherwise the controls would
        // run ahead of the clock.
        if (clock->holds()) return;
        const engine::GameObject* checkpoint = game::LevelLoading::checkPoint.get();
        if (checkpoint && checkpoint != last_checkpoint_) {
            last_checkpoint_ = checkpoint;
            result.splits.emplace_back(checkpoint->name(), next_);
        }
        result.track.push_back(pose_of(car));
        // After the last control the car rolls on without input. For a drive of 1000 steps,
        // indexes 1000 to 1100 are allowed for reaching the finish, and index 1101 ends the replay
        // as a failure.
        if (next_ < drive_.steps.size()) {
            controls = drive_.steps[next_];
        } else if (next_ > drive_.steps.size() + kStepsPastTheEnd) {
            done_ = true;
            result.failure = "it stops short of the finish";
        }
        ++next_;
    }
    [[nodiscard]] bool done() const { return done_; }

    game::DriveReplay result;

private:
    const game::BestDrive& drive_;
    std::size_t next_ = 0;
    bool done_ = false;
    // Only compared by address, never read through, so it does no harm if the object is gone.
    const engine::GameObject* last_checkpoint_ = nullptr;
};

}  // namespace

std::filesystem::path GhostReplayer::target_file(const std::filesystem::path& assets_dir, std::int32_t level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.ghost", static_cast<int>(level));
    return assets_dir / "ghosts" / name;
}

// A missing file gives an empty string. The last read usually comes up short and fails, but gcount
// keeps its bytes: 5000 bytes arrive as 4096 and then 904.
std::string GhostReplayer::target(std::int32_t level) {
    std::ifstream in(target_file(assets_dir_, level), std::ios::binary);
    if (!in) return {};
    std::string bytes;
    char chunk[4096];
    // No drive is larger than what a file of a megabyte holds; the rest is refused as damage.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > (std::size_t{1} << 20)) break;
    }
    return bytes;
}

game::DriveReplay GhostReplayer::replay(const game::BestDrive& drive) {
    game::ClassWideState keep;  // restored last, after the replay's world is gone
    // Declared before the world, which uses it by reference, and so destroyed after it.
    ReplayTape tape(drive);
    try {
        RuntimeConfig config;
        // Keeps the replay's save in memory, apart from the player's own.
        config.memory_store = true;
        config.console_log = false;
        config.assets_dir = assets_dir_;
        config.start_scene = "GamePlay";
        Runtime world(config);
        world.engine().provide<vehicle::ControlTape>(tape);
        AutoPlayer::Options ao;
        ao.first_level = ao.last_level = drive.level;
        ao.car = drive.car;
        ao.driving = AutoPlayer::Driving::Tape;
        ao.start_in_level = true;
        // Allows the recorded length plus 60 seconds, so a drive whose clock never starts or stops
        // still comes to an end.
        ao.level_time_limit = static_cast<double>(drive.steps.size()) * engine::Time::kFixedStep + 60;
        AutoPlayer::prepare_save(world.prefs(), ao);
        AutoPlayer player(world, ao);
        world.set_auto_player([&player] { player.step(); });
        if (!world.start()) {
            tape.result.failure = "the level scene did not start";
            return tape.result;
        }
        while (!tape.done() && !player.done() && !world.engine().quit_requested()) world.frame();
        if (!tape.done()) tape.result.failure = player.error().empty() ? "it does not finish the level" : player.error();
    } catch (const std::exception& e) {
        tape.result.failure = std::string("the level could not be played: ") + e.what();
    }
    // Guarantees that a result which is not finished has a reason to show.
    if (!tape.result.finished && tape.result.failure.empty()) tape.result.failure = "it does not finish the level";
    // A member of a local is not moved by itself on return; without std::move the whole track
    // would be copied.
    return std::move(tape.result);
}

}  // namespace app
