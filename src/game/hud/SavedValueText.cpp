#include "game/hud/SavedValueText.h"

#include "engine/Engine.h"
#include "engine/ui/UiElements.h"
#include "game/CoinText.h"

namespace game {

void SavedValueText::on_enable() {
    if (auto* text = game_object().get_component<engine::Text>()) {
        const std::int32_t value = prefs().read(key);
        text->set_text(prefix + (coins ? coin_text(value) : std::to_string(value)));
    }
}

void register_saved_value_text(engine::ClassRegistry& registry) {
    registry.add<SavedValueText>("SavedValueText")
        .field("key", &SavedValueText::key)
        .field("prefix", &SavedValueText::prefix)
        .field("coins", &SavedValueText::coins)
        .check([](const SavedValueText& t) {
            if (t.key.empty()) throw engine::FieldFault("key", "names no key of the save store");
        });
}

}  // namespace game
