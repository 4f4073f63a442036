// Replays a recorded drive (a tape written by `stuntline --record`) the way `stuntline --replay`
// does, headless, and prints for every level its result and the car's pose hash at the end. With a
// trace file it also writes the car's state at every fixed step, as exact bits, so two machines'
// runs can be compared step by step (tools/determinism/compare_traces.py finds the first difference).
//
//     drive_trace TAPE [TRACE]

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <btBulletDynamicsCommon.h>

#include "app/AutoPlayer.h"
#include "app/ControlTapes.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/CarController.h"

namespace {

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Plays the tape and notes the car's state before each step's controls are used.
class TracingTape final : public vehicle::ControlTape {
public:
    TracingTape(app::TapePlayer& player, std::ostream* trace) : player_(player), trace_(trace) {}
    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override {
        player_.step(car, controls);
        if (!trace_) return;
        if (player_.section() != section_) {
            section_ = player_.section();
            step_ = 0;
        }
        const engine::GameObject& g = car.game_object();
        const glm::vec3 p = g.position();
        const glm::quat q = g.rotation();
        glm::vec3 v{0}, w{0};
        // The physics body's own orientation, as Bullet holds it (the object's is worked out from it).
        float basis[9] = {};
        if (const auto* body = g.get_component<engine::Rigidbody>()) {
            v = body->velocity();
            w = body->angular_velocity();
            if (const btRigidBody* b = body->bullet_body())
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) basis[r * 3 + c] = b->getWorldTransform().getBasis()[r][c];
        }
        *trace_ << section_ << ' ' << step_++;
        char word[12];
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z, basis[0], basis[1], basis[2],
                        basis[3], basis[4], basis[5], basis[6], basis[7], basis[8]}) {
            std::snprintf(word, sizeof word, " %08" PRIx32, bits(f));
            *trace_ << word;
        }
        *trace_ << '\n';
    }

private:
    app::TapePlayer& player_;
    std::ostream* trace_;
    int section_ = -1;
    std::size_t step_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: drive_trace TAPE [TRACE]\n";
        return 2;
    }
    std::vector<app::TapeSection> tape;
    std::string maths;
    try {
        tape = app::read_tape(argv[1], &maths);
    } catch (const app::TapeError& e) {
        std::cerr << "drive_trace: " << e.what() << "\n";
        return 2;
    }
    if (const std::string note = app::tape_maths_note(maths); !note.empty()) std::cerr << "drive_trace: " << note << "\n";
    std::ofstream trace_file;
    if (argc == 3) {
        trace_file.open(argv[2]);
        if (!trace_file) {
            std::cerr << "drive_trace: cannot write " << argv[2] << "\n";
            return 2;
        }
    }
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    app::Runtime runtime(config);
    app::TapePlayer player(tape);
    TracingTape tracing(player, argc == 3 ? &trace_file : nullptr);
    runtime.engine().provide<vehicle::ControlTape>(tracing);
    app::AutoPlayer::Options ao;
    ao.first_level = tape.front().level;
    ao.last_level = tape.back().level;
    ao.car = tape.front().car;
    ao.driving = app::AutoPlayer::Driving::Tape;
    app::AutoPlayer::prepare_save(runtime.prefs(), ao);
    app::AutoPlayer auto_player(runtime, ao);
    runtime.set_auto_player([&] { auto_player.step(); });
    if (!runtime.start()) {
        std::cerr << "drive_trace: the first scene could not start\n";
        return 1;
    }
    while (!runtime.engine().quit_requested() && !auto_player.done()) runtime.frame();
    int code = 0;
    for (const auto& r : auto_player.results()) {
        std::cout << app::AutoPlayer::describe(r) << "; pose " << (r.pose_hash.empty() ? "none" : r.pose_hash) << "\n";
        if (!r.finished) code = 1;
    }
    return code;
}
