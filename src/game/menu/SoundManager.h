#pragma once
// The music object: one for the whole run. It survives scene loads, and a copy that arrives with a
// later load of its scene removes itself, so the music never restarts. It plays the menu theme in
// the menus and the level music in the level scene, and ducks the music under the win and fail
// jingles.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

// How loud the music is (0 .. 1 of its own volume) `since` seconds after a jingle of `hold`
// seconds started: down quickly, held under the jingle, then back up gently. 1 before and after.
[[nodiscard]] float duck_gain(double since, double hold);

// How long the jingles hold the music down: each one's length less its ring-out.
constexpr double kWinJingleHold = 3.0;
constexpr double kFailJingleHold = 2.8;

class SoundManager : public engine::Behaviour {
public:
    static inline engine::Ref<SoundManager> instance;
    [[nodiscard]] static SoundManager* Instance() { return instance.get(); }

    std::string menu_music = "music_menu";
    std::string level_music = "music_level";
    std::string level_scene = "GamePlay";

    // Lowers the music for a jingle of `seconds` from now; a second jingle restarts the dip.
    void duck(double seconds);

    void awake() override;
    void update() override;

private:
    float volume_ = 1;        // the music source's own, as the scene set it
    double duck_since_ = -1;  // real seconds since the dip began; < 0: none
    double duck_hold_ = 0;
};

void register_sound_manager(engine::ClassRegistry& registry);

}  // namespace game
