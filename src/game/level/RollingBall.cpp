/*
 * Runs the ball obstacle from trigger to removal. A "Player" collider entering the trigger
 * releases or reveals the ball and starts moveBall, which takes one step towards the current
 * waypoint, waits, and then starts a fresh moveBall to take the next. Progress therefore lives in
 * the member index rather than in the routine, and each new routine picks up from it. Reaching the
 * last waypoint destroys the parent object and starts no further routine.
 */
#include "game/level/RollingBall.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Context.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/ObjectHelpers.h"

namespace game {

namespace {
// Distance at which a waypoint counts as reached, so the ball turns towards the next one without
// having to land exactly on it.
constexpr float kReached = 1.0f;
constexpr float kSpinDegrees = 3;  // a frame, about the ball's own vertical axis
}  // namespace

void RollingBall::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Player")) return;
    if (isGravity) {
        // With isGravity the ball is already in the scene but held kinematic, and clearing that
        // hands it to the physics; otherwise it is simply switched on. A missing ball or Rigidbody
        // is skipped.
        if (auto* rb = ball ? ball->get_component<engine::Rigidbody>() : nullptr) rb->set_kinematic(false);
    } else {
        set_active(ball, true);
    }
    start_routine(moveBall());
}

engine::Routine RollingBall::moveBall() {
    // Waypoints already within reach are passed in the same frame; otherwise one step a frame.
    while (ball && !cubes.empty()) {
        // Clamping keeps a negative or too large index inside the list: with 4 waypoints, -1 gives
        // 0 and 9 gives 3. The loop condition rules out an empty list, for which size() - 1 would
        // wrap round.
        const std::size_t target = std::min(static_cast<std::size_t>(std::max(index, 0)), cubes.size() - 1);
        const glm::vec3 to = cubes[target]->position();
        const float d = glm::distance(ball->position(), to);
        dist = d;
        if (d > kReached) {
            ball->set_position(move_towards(ball->position(), to, speed * static_cast<float>(time().delta_time())));
            // Multiplying on the right turns the ball in its own frame; the other order would turn
            // it about the world's axis. At 3 degrees a step, a full turn takes 120 steps.
            ball->set_rotation(ball->rotation() * glm::angleAxis(glm::radians(kSpinDegrees), glm::vec3(0, 1, 0)));
            co_await engine::wait_seconds(0.001);
            start_routine(moveBall());
            co_return;
        }
        // The size is cast to signed before 1 is taken off, so a negative index compares
        // correctly. With a single waypoint, index 0 already counts as the last.
        if (index >= static_cast<std::int32_t>(cubes.size()) - 1) {
            if (auto* parent = game_object().parent()) context().destroy(*parent);
            co_return;
        }
        ++index;
    }
}

void register_rolling_ball(engine::ClassRegistry& registry) {
    registry.add<RollingBall>("RollingBall")
        .field("cubes", &RollingBall::cubes)
        .field("ball", &RollingBall::ball)
        .field("isGravity", &RollingBall::isGravity)
        .field("speed", &RollingBall::speed)
        .field("index", &RollingBall::index)
        .field("dist", &RollingBall::dist)
        .check([](const RollingBall& b) {
            // The check rejects a set-up in which moveBall would have nothing to follow, nothing
            // to move or nothing to remove.
            if (b.cubes.empty()) throw engine::FieldFault("cubes", "a rolling ball needs at least one waypoint");
            if (!b.ball) throw engine::FieldFault("ball", "a rolling ball needs its ball");
            if (!b.game_object().parent()) throw engine::FieldFault("type", "a RollingBall's object needs a parent, which it removes at the end");
        });
}

}  // namespace game
