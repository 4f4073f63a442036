#include "vehicle/CarController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "engine/Context.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "vehicle/ControlTape.h"

namespace vehicle {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kReverseShare = 0.6f;      // of the engine's force, backwards
constexpr float kReverseTopSpeed = 7.0f;   // m/s
constexpr float kRollingResistance = 0.015f;  // of the brake force, whenever no pedal is pressed
constexpr float kSteerRate = 2.6f;         // rad/s the front wheels turn at
constexpr float kSteerFadeSpeed = 16.0f;   // m/s at which full lock is halved
constexpr int kMaxWheels = 4;

// Wheels find the ground on solid things only: a coin or a finish line is not a kerb.
class SolidRaycaster final : public btVehicleRaycaster {
public:
    SolidRaycaster(btDynamicsWorld& world, const btRigidBody& chassis) : world_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ray final : btCollisionWorld::ClosestRayResultCallback {
            Ray(const btVector3& f, const btVector3& t, const btCollisionObject* self)
                : ClosestRayResultCallback(f, t), self_(self) {
                m_collisionFilterGroup = engine::PhysicsWorld::kGroupDynamic;
                m_collisionFilterMask = engine::PhysicsWorld::kSolidMask;
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                if (proxy->m_clientObject == self_) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
            const btCollisionObject* self_;
        } ray(from, to, &chassis_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
        if (!body || !body->hasContactResponse()) {
            // Static scenery: the vehicle wants a body to push against; the world's fixed one stands in.
            body = &btTypedConstraint::getFixedBody();
        }
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld;
        result.m_hitNormalInWorld.normalize();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btRigidBody& chassis_;
};

}  // namespace

struct CarController::Vehicle {
    btDynamicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<SolidRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> raycast;
    bool in_world = false;
    float base_friction = 0;
    // What the wheels were last placed from, bit for bit, and what they were given: a frame with no
    // physics step between it and the last leaves all of it as it was, and the same sums are skipped.
    struct Placed {
        std::array<float, 9 + 3 + 3 + 4 + 3 * kMaxWheels> from{};
        std::array<engine::GameObject*, kMaxWheels> wheel{};
        std::array<glm::vec3, kMaxWheels> position{}, euler{};
    };
    std::optional<Placed> placed;
};

CarController::CarController() = default;
CarController::~CarController() { drop_vehicle(); }

void CarController::kill_or_start_engine() { engine_on_ = !engine_on_; }

float CarController::speed_kmh() const {
    return vehicle_ && vehicle_->raycast ? static_cast<float>(vehicle_->raycast->getCurrentSpeedKmHour()) : 0.0f;
}

float CarController::steer_angle_deg() const { return steer_ * 180.0f / 3.14159265f; }

int CarController::wheels_on_ground() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->raycast->getNumWheels(); ++i)
        if (vehicle_->raycast->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
    return n;
}

bool CarController::ensure_vehicle() {
    auto* rb = game_object().get_component<engine::Rigidbody>();
    if (!rb || !rb->in_world() || !rb->bullet_body()) return false;
    btRigidBody* chassis = rb->bullet_body();
    if (vehicle_ && vehicle_->chassis == chassis) {
        if (!vehicle_->in_world) {
            vehicle_->world->addAction(vehicle_->raycast.get());
            vehicle_->in_world = true;
        }
        return true;
    }
    drop_vehicle();
    auto v = std::make_unique<Vehicle>();
    v->world = &context().physics().bullet_world();
    v->chassis = chassis;
    v->raycaster = std::make_unique<SolidRaycaster>(*v->world, *chassis);
    const CarTuning& t = tuning;
    btRaycastVehicle::btVehicleTuning vt;
    vt.m_suspensionStiffness = t.suspension_stiffness;
    vt.m_suspensionCompression = t.damping_compression;
    vt.m_suspensionDamping = t.damping_relaxation;
    vt.m_maxSuspensionTravelCm = t.suspension_rest_length_m * 100 * 0.9f;
    vt.m_frictionSlip = t.friction_slip;
    vt.m_maxSuspensionForce = t.mass_kg * kGravity * 3;  // one wheel can carry three times the car
    v->base_friction = t.friction_slip;
    v->raycast = std::make_unique<btRaycastVehicle>(vt, chassis, v->raycaster.get());
    v->raycast->setCoordinateSystem(0, 1, 2);
    // The body's frame sits at the centre of mass; wheel positions are given from the object's origin.
    const glm::vec3 com = rb->center_of_mass;
    // At rest the springs are pressed by the car's weight: the wheel object marks where the wheel is
    // then, so the spring's top sits a rest length plus that sag above it.
    const float sag = std::min(kGravity / (4 * t.suspension_stiffness), t.suspension_rest_length_m * 0.8f);
    const glm::vec3 defaults[4] = {{-0.8f, t.wheel_radius_m, 1.3f}, {0.8f, t.wheel_radius_m, 1.3f},
                                   {-0.8f, t.wheel_radius_m, -1.3f}, {0.8f, t.wheel_radius_m, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        glm::vec3 at = defaults[i];
        if (i < static_cast<int>(wheels.size()) && wheels[static_cast<std::size_t>(i)])
            at = wheels[static_cast<std::size_t>(i)]->local_position();
        glm::vec3 top = at + glm::vec3(0, t.suspension_rest_length_m - sag, 0) - com;
        btWheelInfo& w = v->raycast->addWheel(engine::to_bt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              t.suspension_rest_length_m, t.wheel_radius_m, vt, i < 2);
        w.m_rollInfluence = t.roll_influence;
    }
    v->world->addAction(v->raycast.get());
    v->in_world = true;
    vehicle_ = std::move(v);
    seen_teleports_ = rb->teleports();
    return true;
}

void CarController::drop_vehicle() {
    if (!vehicle_) return;
    if (vehicle_->in_world) vehicle_->world->removeAction(vehicle_->raycast.get());
    vehicle_.reset();
}

void CarController::awake() {
    engine_model_ = std::make_unique<EngineSound>(EngineVoice::named(engine_voice), tuning.max_speed_kmh);
    const engine::Ref<engine::AudioSource>* layers[3] = {&engine_idle, &engine_sound, &engine_high};
    for (std::size_t i = 0; i < 3; ++i)
        if (*layers[i]) layer_volume_[i] = (*layers[i])->volume;
    // The handling figures are the one source of the car's weight and balance.
    if (auto* rb = game_object().get_component<engine::Rigidbody>()) {
        rb->mass = tuning.mass_kg;
        rb->center_of_mass = {0, tuning.center_of_mass_height_m, 0};
    }
}

void CarController::on_enable() { ensure_vehicle(); }

void CarController::on_disable() {
    if (vehicle_ && vehicle_->in_world) {
        vehicle_->world->removeAction(vehicle_->raycast.get());
        vehicle_->in_world = false;
    }
    if (sound_playing_)
        for (auto* layer : {&engine_idle, &engine_sound, &engine_high})
            if (*layer) (*layer)->stop();
    sound_playing_ = false;
}

void CarController::on_destroy() { drop_vehicle(); }

void CarController::fixed_update() {
    if (!ensure_vehicle()) return;
    auto* rb = game_object().get_component<engine::Rigidbody>();
    if (rb->teleports() != seen_teleports_) {
        // Moved by hand: the springs and wheel spins of the old place mean nothing here.
        seen_teleports_ = rb->teleports();
        if (engine_model_) engine_model_->reset();
        vehicle_->raycast->resetSuspension();
        for (int i = 0; i < vehicle_->raycast->getNumWheels(); ++i) {
            btWheelInfo& w = vehicle_->raycast->getWheelInfo(i);
            w.m_deltaRotation = 0;
            w.m_skidInfo = 1;
            vehicle_->raycast->updateWheelTransform(i, false);
        }
    }
    if (auto* tape = context().find_service<ControlTape>()) tape->step(*this, controls);
    if (on_step) on_step(controls);
    if (controls.throttle > 0 || controls.brake > 0) pedal_used_ = true;
    drive(static_cast<float>(engine::Time::kFixedStep));
}

void CarController::drive(float dt) {
    btRaycastVehicle& car = *vehicle_->raycast;
    const CarTuning& t = tuning;
    CarControls c = controls;
    c.throttle = std::clamp(std::isfinite(c.throttle) ? c.throttle : 0.0f, 0.0f, 1.0f);
    c.brake = std::clamp(std::isfinite(c.brake) ? c.brake : 0.0f, 0.0f, 1.0f);
    c.steer = std::clamp(std::isfinite(c.steer) ? c.steer : 0.0f, -1.0f, 1.0f);

    const float v = static_cast<float>(car.getCurrentSpeedKmHour()) / 3.6f;
    const float top = t.max_speed_kmh / 3.6f;
    // Steering: less lock at speed, and the wheels take a moment to turn.
    const float lock = t.max_steer_angle_deg * 3.14159265f / 180.0f / (1 + std::abs(v) / kSteerFadeSpeed);
    const float target = c.steer * lock;
    steer_ += std::clamp(target - steer_, -kSteerRate * dt, kSteerRate * dt);
    car.setSteeringValue(steer_, 0);
    car.setSteeringValue(steer_, 1);

    float force = 0, brake = 0;
    const float wheel_force = t.engine_force_n / 4;
    const float wheel_brake = t.brake_force_n / 4;
    if (c.brake > 0 && v < 0.5f) {
        // Held at a standstill, the brake pedal drives backwards, gently.
        if (engine_on_ && v > -kReverseTopSpeed) force = -wheel_force * kReverseShare * c.brake;
    } else if (c.brake > 0) {
        brake = wheel_brake * c.brake;
    } else if (c.throttle > 0 && engine_on_) {
        // The engine fades out over the last few per cent below top speed.
        const float fade = std::clamp((top - v) / (0.06f * top), 0.0f, 1.0f);
        force = wheel_force * c.throttle * fade;
    }
    if (force == 0 && brake == 0) brake = wheel_brake * kRollingResistance;
    engine_load_ = engine_on_ ? std::clamp(0.15f + 0.85f * std::abs(v) / top + 0.1f * c.throttle, 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < car.getNumWheels(); ++i) {
        const bool rear = i >= 2;
        float wheel_brake_now = brake;
        float friction = vehicle_->base_friction;
        if (c.handbrake && rear) {
            wheel_brake_now = std::max(brake, wheel_brake * 2);
            friction *= 0.55f;  // the rear lets go: a handbrake turn
        }
        // Bullet ignores the brake while an engine force is set, and takes the brake as an impulse.
        car.applyEngineForce(c.handbrake && rear ? 0 : force, i);
        car.setBrake(c.handbrake && rear ? wheel_brake_now * dt : (force != 0 ? 0 : wheel_brake_now * dt), i);
        car.getWheelInfo(i).m_frictionSlip = friction;
    }
}

void CarController::update() {
    if (!vehicle_ || !vehicle_->in_world) return;
    place_wheels();
    update_sound();
}

void CarController::place_wheels() {
    btRaycastVehicle& car = *vehicle_->raycast;
    const glm::quat car_rotation = game_object().rotation();
    const glm::vec3 car_position = game_object().position();
    const int count = std::min({car.getNumWheels(), static_cast<int>(wheels.size()), kMaxWheels});

    // Everything the placing below reads; equal bits give equal results.
    Vehicle::Placed now;
    auto& from = now.from;
    std::size_t k = 0;
    const btTransform& chassis = vehicle_->chassis->getCenterOfMassTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) from[k++] = chassis.getBasis()[r][c];
    for (int c = 0; c < 3; ++c) from[k++] = chassis.getOrigin()[c];
    for (int c = 0; c < 3; ++c) from[k++] = car_position[c];
    for (int c = 0; c < 4; ++c) from[k++] = car_rotation[c];
    for (int i = 0; i < count; ++i) {
        const btWheelInfo& info = car.getWheelInfo(i);
        from[k++] = info.m_steering;
        from[k++] = info.m_rotation;
        from[k++] = info.m_raycastInfo.m_suspensionLength;
        now.wheel[static_cast<std::size_t>(i)] = wheels[static_cast<std::size_t>(i)].get();
    }
    if (auto& last = vehicle_->placed;
        last && std::memcmp(last->from.data(), from.data(), sizeof(from)) == 0 && last->wheel == now.wheel) {
        bool untouched = true;
        for (int i = 0; i < count; ++i) {
            const auto n = static_cast<std::size_t>(i);
            if (engine::GameObject* w = now.wheel[n]) {
                const glm::vec3 position = w->local_position(), euler = w->local_euler();
                untouched = untouched && std::memcmp(&last->position[n], &position, sizeof position) == 0 &&
                            std::memcmp(&last->euler[n], &euler, sizeof euler) == 0;
            }
        }
        if (untouched) return;
    }

    const glm::quat to_local = glm::inverse(car_rotation);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        engine::GameObject* w = now.wheel[n];
        if (!w) continue;
        // Bullet forgets the wheel's ground contact when it recomputes the transform; keep it.
        const bool contact = car.getWheelInfo(i).m_raycastInfo.m_isInContact;
        car.updateWheelTransform(i, false);
        car.getWheelInfo(i).m_raycastInfo.m_isInContact = contact;
        const btTransform& world = car.getWheelInfo(i).m_worldTransform;
        w->set_local_position(to_local * (engine::to_glm(world.getOrigin()) - car_position));
        w->set_local_euler(engine::euler_from_quat(to_local * engine::to_glm(world.getRotation())));
        now.position[n] = w->local_position();
        now.euler[n] = w->local_euler();
    }
    vehicle_->placed = now;
}

void CarController::update_sound() {
    if (!engine_sound || !engine_model_) return;
    const bool allowed = !effects_enabled || effects_enabled();
    const bool want = engine_on_ && allowed && engine_sound->is_active_and_enabled();
    engine::AudioSource* layers[3] = {engine_idle.get(), engine_sound.get(), engine_high.get()};
    const bool layered = layers[0] && layers[2];
    const float dt = static_cast<float>(context().time().delta_time());
    mix_ = engine_model_->update(dt, speed_kmh(), engine_on_ ? controls.throttle : 0.0f, wheels_on_ground() > 0);
    // Levels and pitches first, so that a starting loop starts at them rather than at full for a frame.
    if (layered) {
        for (std::size_t i = 0; i < 3; ++i) {
            layers[i]->set_pitch(mix_.pitches[i]);
            layers[i]->set_volume(layer_volume_[i] * mix_.weights[i] * mix_.volume);
        }
    } else {
        engine_sound->set_pitch(mix_.pitches[1]);  // one loop: its pitch carries the revs alone
    }
    if (want != sound_playing_) {
        for (auto* layer : layers) {
            if (!layer || !layer->is_active_and_enabled()) continue;
            if (want) layer->play();
            else layer->stop();
        }
        sound_playing_ = want;
    }
}

}  // namespace vehicle
