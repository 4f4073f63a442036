/*
 * Writes the prefix and a stored number into the Text on the same object at each enable; an object
 * without a Text is left alone.
 */
#include "game/hud/SavedValueText.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"

namespace game {

void SavedValueText::on_enable() {
    if (auto* text = game_object().get_component<engine::Text>()) text->set_text(prefix + std::to_string(prefs().read(key)));
}

void register_saved_value_text(engine::ClassRegistry& registry) {
    registry.add<SavedValueText>("SavedValueText")
        .field("key", &SavedValueText::key)
        .field("prefix", &SavedValueText::prefix)
        .check([](const SavedValueText& t) {
            // Without a key on_enable would have nothing to look up, so an empty one is reported
            // as a fault of that field.
            if (t.key.empty()) throw engine::FieldFault("key", "names no key of the save store");
        });
}

}  // namespace game
