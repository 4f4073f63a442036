#include "game/menu/SoundManager.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/scene/GameObject.h"
#include "engine/audio/AudioSource.h"

namespace game {

namespace {
constexpr double kDuckDown = 0.15;   // seconds to reach the low level
constexpr double kDuckUp = 1.2;      // seconds to come back
constexpr float kDuckLevel = 0.25f;  // under the jingle: about 12 dB down
}  // namespace

float duck_gain(double since, double hold) {
    if (since < 0) return 1;
    const auto lerp = [](double a, double b, double x) { return static_cast<float>(a + (b - a) * std::clamp(x, 0.0, 1.0)); };
    if (since < kDuckDown) return lerp(1, kDuckLevel, since / kDuckDown);
    const double up = std::max(hold, kDuckDown);
    if (since < up) return kDuckLevel;
    return lerp(kDuckLevel, 1, (since - up) / kDuckUp);
}

void SoundManager::awake() {
    if (instance && instance.get() != this) {
        // Off at once as well, so that the copy's music source never starts in the frame before it goes.
        game_object().set_active(false);
        context().destroy(game_object());
        return;
    }
    instance = this;
    context().keep_across_loads(game_object());
    if (auto* source = game_object().get_component<engine::AudioSource>()) volume_ = source->volume;
}

void SoundManager::duck(double seconds) {
    duck_since_ = 0;
    duck_hold_ = seconds;
}

void SoundManager::update() {
    auto* source = game_object().get_component<engine::AudioSource>();
    if (!source) return;
    // The tune follows the scene. The music switch disables the source; then only the clip changes,
    // and the source plays it when it is switched on again.
    const std::string& want = context().active_scene_name() == level_scene ? level_music : menu_music;
    if (!want.empty() && source->clip != want) {
        source->clip = want;
        if (source->is_active_and_enabled()) source->play();
    }
    if (duck_since_ >= 0) {
        duck_since_ += context().time().unscaled_delta_time();  // the win panel slows the game's clock
        if (duck_gain(duck_since_, duck_hold_) >= 1 && duck_since_ > duck_hold_) duck_since_ = -1;
    }
    source->set_volume(volume_ * duck_gain(duck_since_, duck_hold_));
}

void register_sound_manager(engine::ClassRegistry& registry) {
    registry.add<SoundManager>("SoundManager")
        .static_field("instance", &SoundManager::instance)
        .field("menu_music", &SoundManager::menu_music)
        .field("level_music", &SoundManager::level_music)
        .field("level_scene", &SoundManager::level_scene);
}

}  // namespace game
