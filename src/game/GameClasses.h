#pragma once
#include "engine/core/Registry.h"

namespace game {
// Registers every behaviour and enumeration of the game; the engine's own classes come first.
void register_game_classes(engine::ClassRegistry& registry);
// Puts the game's class-wide values back to how a launch finds them. A process is one launch; tests
// that start the game several times in one process call this for each start.
void reset_launch_state();

// Holds the game's class-wide values while another world of the game runs in the same process (a
// kept drive played again), and puts them back when it ends: each world's objects set them. The
// other world starts from a launch's state.
class ClassWideState {
public:
    ClassWideState();
    ~ClassWideState();
    ClassWideState(const ClassWideState&) = delete;
    ClassWideState& operator=(const ClassWideState&) = delete;

private:
    struct Values;
    Values* values_;
};
}  // namespace game
