#pragma once
// What the window shows of the driving besides the car itself: skid marks that stay on the road and
// tyre smoke while the tyres slide (handbrake, hard cornering, hard braking), grit thrown up behind the
// wheels at speed, a puff of dust on a landing, sparks on a hit, and streaks rushing past at high speed.
//
// It is the window's alone: it reads the car (where it is drawn, its velocity, its controls) and never
// writes anything, so the headless game and every run stay the same. Everything it makes is a shape
// piece the renderer draws instanced with the rest, so the effects add no draw call of their own beyond
// one per shape and see-through run. Its memory is bounded: skid marks are a ring buffer, particles
// have a cap.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "app/frontend/SceneryBuilder.h"

namespace vehicle {
class CarController;
}

namespace app {

class DrivingEffects {
public:
    static constexpr std::size_t kSkidSegments = 600;
    static constexpr std::size_t kMaxParticles = 500;
    static constexpr double kSkidSeconds = 25;  // a mark fades out over its last few seconds

    // The car as the window draws it this frame.
    struct CarState {
        double time = 0;  // game seconds: a paused game freezes the effects
        glm::mat4 body{1};  // where the body is drawn (position, rotation; no scale)
        std::array<glm::vec3, 4> wheels{};  // wheel centres, front left, front right, rear left, rear right
        float wheel_radius = 0.34f;
        int wheels_on_ground = 4;
        glm::vec3 velocity{0};
        bool handbrake = false;
        float brake = 0;
        glm::vec3 camera{0};        // where the view is, for the streaks
        glm::vec3 camera_forward{0, 0, 1};
    };

    // Reads what `step` needs from a car in play.
    [[nodiscard]] static CarState state_of(const vehicle::CarController& car, const glm::mat4& drawn, double time,
                                           glm::vec3 camera, glm::vec3 camera_forward);

    // Advances the effects to the state's time and appends this frame's pieces to `out`.
    void step(const CarState& car, std::vector<ScenePiece>& out);
    // Clears everything (another level, another car).
    void reset();

    [[nodiscard]] std::size_t skid_segments() const { return skids_.size(); }
    [[nodiscard]] std::size_t particles() const { return particles_.size(); }
    // How much the tyres slide now, 0 .. 1.
    [[nodiscard]] float sliding() const { return slide_; }

private:
    enum class Kind : std::uint8_t { Smoke, Grit, Dust, Spark, Streak };
    struct Particle {
        Kind kind;
        glm::vec3 at, velocity;
        glm::vec3 along{0, 0, 1};  // a streak's direction
        float born, life, size;
    };
    struct Skid {
        glm::vec3 from, to, up;
        double born;
        float strength;
    };
    void spawn(Kind kind, glm::vec3 at, glm::vec3 velocity, float life, float size, glm::vec3 along = {0, 0, 1});
    // 0 .. 1, seeded: the same frames give the same effects. One draw a statement: compilers order a
    // call's arguments differently, and the browser's would then throw other sparks than the desktop's.
    float random();
    void draw(double now, std::vector<ScenePiece>& out) const;

    std::deque<Skid> skids_;
    std::vector<Particle> particles_;
    std::array<glm::vec3, 4> last_contact_{};
    std::array<bool, 4> marking_{};
    double last_time_ = -1;
    float slide_ = 0;
    float air_seconds_ = 0;
    float spawn_debt_[5] = {0, 0, 0, 0, 0};
    glm::vec3 last_velocity_{0};  // lags the car's by about a tenth of a second: a jump in it is a hit
    float hit_cooldown_ = 0;
    std::uint32_t seed_ = 0x2545f491u;
};

}  // namespace app
