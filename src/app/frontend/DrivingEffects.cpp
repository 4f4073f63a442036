/*
 * Turns a car's state, frame by frame, into skid marks and short-lived particles, and those into
 * shape pieces for the renderer. step() takes the time since its previous call, judges how much
 * the tyres slide, lays skid segments, spawns particles, moves them and drops the spent ones;
 * draw() then appends a piece for what is still to be seen. Both halves share the skid queue and
 * the particle list. Landings and hits are found by comparing the car's velocity with a copy that
 * lags behind it, so that copy is updated after both checks.
 */
#include "app/frontend/DrivingEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

namespace app {

namespace {

// Metres per second squared, applied to grit and sparks; smoke and dust just slow down.
constexpr float kGravity = 9.81f;

// A box `size` big whose z axis runs along `along` (any length) and whose y axis is as near `up` as it can be.
glm::mat4 oriented(glm::vec3 centre, glm::vec3 along, glm::vec3 up, glm::vec3 size) {
    // A direction of no length cannot be normalised, so the z axis stands in and the matrix stays
    // free of NaN.
    glm::vec3 z = glm::length(along) > 1e-5f ? glm::normalize(along) : glm::vec3(0, 0, 1);
    glm::vec3 x = glm::cross(up, z);
    // With `along` parallel to `up` the cross product vanishes, as for a spark flying straight up
    // with up = (0, 1, 0); crossing with the world's x axis gives a usable side instead.
    if (glm::length(x) < 1e-4f) x = glm::cross(glm::vec3(1, 0, 0), z);
    x = glm::normalize(x);
    // Worked out anew from z and x, so the axes are at right angles even where `up` leans towards
    // `along`.
    const glm::vec3 y = glm::cross(z, x);
    return glm::mat4(glm::vec4(x * size.x, 0), glm::vec4(y * size.y, 0), glm::vec4(z * size.z, 0), glm::vec4(centre, 1));
}

ScenePiece piece(engine::MeshShape shape, const glm::mat4& model, glm::vec4 color, float emission = 0) {
    ScenePiece p;
    p.shape = shape;
    p.model = model;
    p.color = color;
    p.smoothness = 0.05f;
    p.emission = emission;
    p.casts = false;
    p.layer = ScenePiece::Layer::Road;  // never in a map view
    return p;
}

}  // namespace

DrivingEffects::CarState DrivingEffects::state_of(const vehicle::CarController& car, const glm::mat4& drawn, double time,
                                                  glm::vec3 camera, glm::vec3 camera_forward) {
    CarState s;
    s.time = time;
    s.body = drawn;
    for (std::size_t i = 0; i < 4; ++i) {
        // A car with fewer than four wheels, or an empty slot, gets the body's origin for that
        // wheel, so that all four entries are filled.
        const engine::GameObject* w = i < car.wheels.size() ? car.wheels[i].get() : nullptr;
        // Goes through the drawn matrix rather than the physics body, so marks and smoke line up
        // with the car as it is seen.
        s.wheels[i] = w ? glm::vec3(drawn * w->local_matrix()[3]) : glm::vec3(drawn[3]);
    }
    s.wheel_radius = car.tuning.wheel_radius_m;
    s.wheels_on_ground = car.wheels_on_ground();
    // Without a rigidbody the velocity stays zero, and the effects that depend on speed do not
    // arise.
    if (auto* rb = car.game_object().get_component<engine::Rigidbody>()) s.velocity = rb->velocity();
    s.handbrake = car.controls.handbrake;
    s.brake = car.controls.brake;
    s.camera = camera;
    s.camera_forward = camera_forward;
    return s;
}

float DrivingEffects::random() {
    // A xorshift step: a seed that is not zero never becomes zero, so the sequence cannot get
    // stuck.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits over 2^24 - 1: both 0 and 1 can come out, and a float holds each of these
    // integers exactly.
    return static_cast<float>(seed_ & 0xffffff) / 16777215.0f;
}

// The seed is left alone, so the random sequence runs on. The lagged velocity and the last
// contacts need no clearing: the first step after this reloads the one, and a new mark overwrites
// the others.
void DrivingEffects::reset() {
    skids_.clear();
    particles_.clear();
    marking_ = {};
    // A negative time makes the next step count as the first.
    last_time_ = -1;
    slide_ = 0;
    air_seconds_ = 0;
    std::fill(std::begin(spawn_debt_), std::end(spawn_debt_), 0.0f);
    hit_cooldown_ = 0;
}

void DrivingEffects::spawn(Kind kind, glm::vec3 at, glm::vec3 velocity, float life, float size, glm::vec3 along) {
    // At the cap the new particle is dropped and the old ones play on. Those born later in the
    // same step are dropped too, since spent ones are removed at its end.
    if (particles_.size() >= kMaxParticles) return;
    particles_.push_back({kind, at, velocity, along, static_cast<float>(last_time_), life, size});
}

void DrivingEffects::step(const CarState& car, std::vector<ScenePiece>& out) {
    // A jump back in time or far forward is another run (a restart, a new level): start clean.
    if (last_time_ >= 0 && (car.time < last_time_ || car.time - last_time_ > 1.0)) reset();
    // The first step has dt = 0: it spawns and moves nothing and just records the velocity. A
    // paused game also gives dt = 0, but is not first, so it goes straight to drawing.
    const bool first = last_time_ < 0;
    const auto dt = static_cast<float>(first ? 0.0 : car.time - last_time_);
    // Set before anything is spawned, because spawn() stamps a particle's birth with it.
    last_time_ = car.time;

    const glm::vec3 up = glm::normalize(glm::vec3(car.body[1]));
    const glm::vec3 forward = glm::normalize(glm::vec3(car.body[2]));
    const glm::vec3 right = glm::normalize(glm::vec3(car.body[0]));
    const float speed = glm::length(car.velocity);
    const float ahead = glm::dot(car.velocity, forward);
    const float sideways = std::abs(glm::dot(car.velocity, right));
    const bool grounded = car.wheels_on_ground >= 3;

    // How much the tyres slide: sideways speed, a locked rear axle, or hard braking at speed.
    float slide = 0;
    if (grounded) {
        // Starts above 2.5 m/s sideways and is full at 6.5: 4.5 m/s gives (4.5 - 2.5) / 4 = 0.5.
        slide = std::clamp((sideways - 2.5f) / 4.0f, 0.0f, 1.0f);
        // The handbrake counts for at least 0.4 once the car moves faster than 4 m/s; 6 m/s gives
        // 0.5, and 12 or more gives 1.
        if (car.handbrake && speed > 4) slide = std::max(slide, std::clamp(speed / 12.0f, 0.4f, 1.0f));
        // Uses the speed along the car's nose, so braking while rolling backwards does not count.
        if (car.brake > 0.7f && ahead > 7) slide = std::max(slide, 0.6f);
    }
    slide_ = slide;

    if (dt > 0) {
        // Skid marks from each wheel that slides, joined up while it goes on sliding.
        for (std::size_t i = 0; i < 4; ++i) {
            const bool rear = i >= 2;
            // The front wheels mark only when the car goes fast sideways or brakes hard; a plain
            // handbrake slide leaves two lines, from the rear wheels.
            const bool marks = slide > 0.15f && (rear || sideways > 4.0f || car.brake > 0.7f);
            // Just above where the tyre meets the road (it sinks a little into it on its spring).
            const glm::vec3 contact = car.wheels[i] - up * (car.wheel_radius - 0.05f);
            // Moves of up to 0.25 add no segment and leave the last contact where it is, so a slow
            // slide adds up over several frames until it is long enough.
            if (marks && marking_[i] && glm::distance(contact, last_contact_[i]) > 0.25f) {
                // A wheel that is 4 or more away has jumped: no mark is drawn across the gap, but
                // the contact still moves on, so the mark resumes from the new place.
                if (glm::distance(contact, last_contact_[i]) < 4.0f)
                    skids_.push_back({last_contact_[i], contact, up, car.time, slide});
                // At most one segment was added since the last check, so removing one keeps the
                // queue within its limit.
                if (skids_.size() > kSkidSegments) skids_.pop_front();
                last_contact_[i] = contact;
            } else if (marks && !marking_[i]) {
                // A new mark starts with a point; its first segment follows once the wheel has
                // moved far enough.
                last_contact_[i] = contact;
            }
            marking_[i] = marks;
        }

        // Smoke from the rear tyres while they slide.
        auto every = [&](Kind kind, float per_second, auto&& make) {
            // The fraction of a particle left over is carried to the next frame, which keeps the
            // rate independent of the frame rate. At 40 a second and 60 frames a second each frame
            // owes 0.67, so about two frames in three spawn one. The array is indexed by Kind and
            // needs a slot for each of its values.
            float& debt = spawn_debt_[static_cast<int>(kind)];
            debt += per_second * dt;
            for (; debt >= 1; debt -= 1) make();
        };
        if (slide > 0.3f)
            every(Kind::Smoke, 40 * slide, [&] {
                const glm::vec3 at = car.wheels[2 + (random() < 0.5f ? 0 : 1)] - up * car.wheel_radius * 0.5f;
                glm::vec3 drift;
                drift.z = random() - 0.5f;
                drift.y = 0.6f + random() * 0.5f;
                drift.x = random() - 0.5f;
                // Smoke takes on 15% of the car's velocity, so it trails behind.
                drift += car.velocity * 0.15f;
                const float life = 1.1f + random() * 0.5f;
                spawn(Kind::Smoke, at, drift, life, 0.35f + 0.2f * slide);
            });
        // Grit thrown up behind the rear wheels at speed.
        if (grounded && speed > 14)
            every(Kind::Grit, std::min(40.0f, (speed - 14) * 1.2f), [&] {
                const glm::vec3 at = car.wheels[2 + (random() < 0.5f ? 0 : 1)] - up * car.wheel_radius * 0.8f;
                const float across = random() - 0.5f;
                const float lift = 1 + random() * 2;
                const float back = 1 + random() * 2;
                // Grit keeps a little over half of the car's velocity and is thrown back by 1 to 3
                // m/s more, so it falls behind the car.
                const glm::vec3 v = car.velocity * 0.55f - forward * back + up * lift + right * across * 2.0f;
                const float size = 0.05f + random() * 0.04f;
                const float life = 0.35f + random() * 0.25f;
                spawn(Kind::Grit, at, v, life, size);
            });

        // A landing: a ring of dust, more for a harder one; a very hard one bottoms out in sparks.
        if (car.wheels_on_ground == 0) {
            // Counts while no wheel touches; a single wheel down ends the flight.
            air_seconds_ += dt;
        } else {
            // The lagged velocity still holds the descent when the road has already stopped the
            // car's own fall.
            const float fall = -last_velocity_.y;
            // Both a flight of over 0.3 s and a fall faster than 3 m/s are needed, so small hops
            // raise no dust.
            if (air_seconds_ > 0.3f && fall > 3) {
                // A fall of 5 m/s gives 10 puffs; the count stays between 6 and 24.
                const int puffs = std::clamp(static_cast<int>(fall * 2), 6, 24);
                for (int k = 0; k < puffs; ++k) {
                    // Each puff has its own slice of the circle and strays by up to half of it, so
                    // the ring is uneven but has no large gaps.
                    const float a = 6.2831853f * (static_cast<float>(k) + random() * 0.5f) / static_cast<float>(puffs);
                    const glm::vec3 out_dir = right * std::cos(a) + forward * std::sin(a);
                    spawn(Kind::Dust, glm::vec3(car.body[3]) - up * 0.4f + out_dir * 1.2f,
                          out_dir * (2 + fall * 0.3f) + car.velocity * 0.3f + up * 0.4f, 0.9f + random() * 0.4f,
                          0.5f + fall * 0.04f);
                }
                if (fall > 8)
                    for (int k = 0; k < 14; ++k) {
                        const float life = 0.35f + random() * 0.2f;
                        const float lift = 1 + random() * 3;
                        const float across = random() - 0.5f;
                        spawn(Kind::Spark, glm::vec3(car.body[3]) - up * 0.45f,
                              car.velocity * 0.6f + right * across * 8.0f + up * lift, life, 0.05f);
                    }
            }
            air_seconds_ = 0;
        }
        // A hit: the velocity left where it was a tenth of a second ago; sparks fly off the front.
        hit_cooldown_ = std::max(0.0f, hit_cooldown_ - dt);
        const glm::vec3 jolt = car.velocity - last_velocity_;
        // The vertical part is left out, so that a landing is not taken for a hit.
        const float flat_jolt = glm::length(glm::vec3(jolt.x, 0, jolt.z));
        if (!first && flat_jolt > 5 && hit_cooldown_ <= 0) {
            // The lagged velocity needs a few tenths of a second to catch up, so without this
            // pause one hit would set off sparks again on the following frames.
            hit_cooldown_ = 0.3f;
            // A jolt of 6 m/s gives 18 sparks; the count stays between 12 and 40.
            const int sparks = std::clamp(static_cast<int>(flat_jolt * 3), 12, 40);
            const glm::vec3 nose = glm::vec3(car.body[3]) + forward * 1.9f;
            for (int k = 0; k < sparks; ++k) {
                const float life = 0.3f + random() * 0.3f;
                const float ahead = random() - 0.5f;
                const float lift = 2 + random() * 4;
                const float across = random() - 0.5f;
                const float from = random() - 0.5f;
                // In a head-on hit the jolt points backwards, so its negative sends the sparks on
                // in the direction of travel.
                spawn(Kind::Spark, nose + right * from * 1.6f,
                      -jolt * 0.4f + right * across * 10.0f + up * lift + forward * ahead * 4.0f, life, 0.05f);
            }
        }
        // Speed: streaks of air rushing past the view.
        const float rush = std::clamp((speed * 3.6f - 95) / 60, 0.0f, 1.0f);
        // The rush begins at 95 km/h and is full at 155 (3.6 turns m/s into km/h): 125 km/h gives
        // 0.5, or 35 streaks a second.
        if (rush > 0)
            every(Kind::Streak, 70 * rush, [&] {
                glm::vec3 cf = glm::length(car.camera_forward) > 0 ? glm::normalize(car.camera_forward) : forward;
                glm::vec3 cr = glm::normalize(glm::cross(glm::vec3(0, 1, 0), cf));
                const float hand = random() < 0.5f ? -1.0f : 1.0f;
                // At least 2.5 to one side, which keeps the streaks off the middle of the view.
                const float side = hand * (2.5f + random() * 4.0f);
                const float height = -1.5f + random() * 4.5f;
                const float ahead = 10 + random() * 18;
                const glm::vec3 at = car.camera + cf * ahead + cr * side + glm::vec3(0, height, 0);
                // A streak has no velocity of its own: it hangs in the air and the view rushes
                // past it.
                spawn(Kind::Streak, at, glm::vec3(0), 0.22f, 0.028f, car.velocity);
            });
        // Closes about 15% of the gap per frame at 60 frames a second. It must follow the landing
        // and hit checks, which need the older value.
        last_velocity_ += (car.velocity - last_velocity_) * (1.0f - std::exp(-dt / 0.1f));

        // Move the particles; drop the spent ones.
        for (auto& p : particles_) {
            switch (p.kind) {
                // Exponential slowing comes out the same however the time is cut into frames:
                // after one second smoke keeps about 22% of its speed and dust about 8%.
                case Kind::Smoke: p.velocity *= std::exp(-1.5f * dt); break;
                case Kind::Dust: p.velocity *= std::exp(-2.5f * dt); break;
                case Kind::Grit:
                case Kind::Spark: p.velocity.y -= kGravity * dt; break;
                case Kind::Streak: break;
            }
            p.at += p.velocity * dt;
        }
        std::erase_if(particles_, [&](const Particle& p) { return car.time - p.born >= p.life; });
    } else if (first) {
        // Starts the lagged copy at the present velocity, so a car already moving on the first
        // step does not look like a hit.
        last_velocity_ = car.velocity;
    }
    draw(car.time, out);
}

void DrivingEffects::draw(double now, std::vector<ScenePiece>& out) const {
    for (auto& s : skids_) {
        const auto age = static_cast<float>(now - s.born);
        // Full strength for 20 seconds, then down to nothing at 25: an age of 22.5 gives 0.5.
        const float fade = std::clamp((static_cast<float>(kSkidSeconds) - age) / 5.0f, 0.0f, 1.0f);
        // A faded mark is skipped but stays in the queue, and in skid_segments(), until newer ones
        // push it out or reset() clears it.
        if (fade <= 0) continue;
        const glm::vec3 along = s.to - s.from;
        // A little longer than the gap, so that the segments of one mark join without a seam.
        out.push_back(piece(engine::MeshShape::Box, oriented((s.from + s.to) * 0.5f, along, s.up, {0.24f, 0.006f, glm::length(along) + 0.06f}),
                            {0.02f, 0.02f, 0.025f, 0.7f * std::min(1.0f, 0.5f + s.strength) * fade}));
    }
    for (auto& p : particles_) {
        const float a = std::clamp(static_cast<float>(now - p.born) / p.life, 0.0f, 1.0f);
        switch (p.kind) {
            case Kind::Smoke: {
                // Smoke swells by 1.8 over its life while its opacity falls with the square of
                // what is left: 0.3 at birth, 0.075 halfway.
                const float r = p.size + a * 1.8f;
                out.push_back(piece(engine::MeshShape::Sphere, glm::scale(glm::translate(glm::mat4(1), p.at), glm::vec3(r)),
                                    {0.86f, 0.86f, 0.88f, 0.3f * (1 - a) * (1 - a)}, 0.15f));
                break;
            }
            case Kind::Dust: {
                const float r = p.size + a * 1.6f;
                out.push_back(piece(engine::MeshShape::Sphere, glm::scale(glm::translate(glm::mat4(1), p.at), glm::vec3(r, r * 0.7f, r)),
                                    {0.78f, 0.72f, 0.6f, 0.5f * (1 - a)}, 0.1f));
                break;
            }
            case Kind::Grit:
                out.push_back(piece(engine::MeshShape::Box, glm::scale(glm::translate(glm::mat4(1), p.at), glm::vec3(p.size)),
                                    {0.32f, 0.29f, 0.25f, 1}));
                break;
            case Kind::Spark:
                // A spark is stretched along its flight by its speed: 10 m/s makes it 0.3 longer.
                out.push_back(piece(engine::MeshShape::Box,
                                    oriented(p.at, p.velocity, {0, 1, 0}, {p.size, p.size, p.size + glm::length(p.velocity) * 0.03f}),
                                    {1, 0.72f, 0.28f, 1}, 2.5f * (1 - a * 0.6f)));
                break;
            case Kind::Streak:
                out.push_back(piece(engine::MeshShape::Box, oriented(p.at, p.along, {0, 1, 0}, {p.size, p.size, 3.2f}),
                                    {1, 1, 1, 0.28f * (1 - a)}, 1));
                break;
        }
    }
}

}  // namespace app
