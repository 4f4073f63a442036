#pragma once
// The coin store's daily bonus button says what it will do: "DAILY BONUS +100" while the bonus is due,
// and once it is paid a countdown to the next one (local midnight), in a quieter colour. Pressing it
// still runs Main.rewardCoinsStore either way.
//
// Scene file: {"type": "DailyBonusButton", "caption": "/…/Bonus/Label", "due": [r, g, b, a], "waiting": [...]}

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiElements.h"

namespace game {

class DailyBonusButton : public engine::Behaviour {
public:
    engine::Ref<engine::Text> caption;
    glm::vec4 due{0.2f, 0.72f, 0.35f, 1};
    glm::vec4 waiting{0.16f, 0.19f, 0.28f, 1};

    void on_enable() override { update(); }
    void update() override;

    // "NEXT BONUS IN 4:05:09" for that many seconds left (at least one second shows).
    [[nodiscard]] static std::string countdown_text(std::int32_t seconds_left);
};

void register_daily_bonus_button(engine::ClassRegistry& registry);

}  // namespace game
