#pragma once
// The complete panel's reveal: its stars pop in one by one, each earned one with a chime, and the
// coins of the run count up to what the panel says. A look only: the stars keep the colours the run
// gave them and the coin text keeps its value; `coinsShown` is the copy on screen that counts (from
// what it showed to the new value, so a doubling counts up too). In unscaled seconds, since the level
// may be slowed under the panel.
//
// Scene file: {"type": "WinReveal", "stars": [...], "unlit": [r, g, b, a], "chime": "/…#AudioSource",
//              "coins": "/…/Coins", "coinsShown": "/…/CoinsShown", "delay": 0.3, "interval": 0.3, "countTime": 0.8}

#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"

namespace game {

class WinReveal : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> stars;
    glm::vec4 unlit{0.35f, 0.37f, 0.42f, 1};  // the colour of a star not earned
    engine::Ref<engine::AudioSource> chime;
    engine::Ref<engine::Text> coins, coinsShown;
    float delay = 0.3f;      // before the first star
    float interval = 0.3f;   // between stars
    float countTime = 0.8f;  // for the coins to count up

    void on_enable() override;
    void update() override;

private:
    double started_ = 0;
    std::size_t revealed_ = 0;
    std::string counted_to_;          // the coin text the count is heading for
    long long count_from_ = 0, count_to_ = 0;
    double count_started_ = 0;
};

void register_win_reveal(engine::ClassRegistry& registry);

}  // namespace game
