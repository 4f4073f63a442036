/*
 * Restyles the steering choices every frame from the state of their buttons, keeping no state
 * about which is chosen. It runs on enabling too, so the panel is right before its first update.
 */
#include "game/settings/SchemeChoices.h"

#include "engine/Context.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiElements.h"

namespace game {

namespace {
constexpr glm::vec4 kInk{0.09f, 0.1f, 0.14f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};
}  // namespace

void SchemeChoices::update() {
    for (auto& choice : choices) {
        if (!choice) continue;
        auto* button = choice->get_component<engine::Button>();
        // A choice without a Button counts as not chosen.
        const bool chosen = button && !button->interactable;
        if (auto* badge = choice->find_child("Chosen")) badge->set_active(chosen);
        if (auto* bar = choice->find_child("ChosenBar")) bar->set_active(chosen);
        auto* image = choice->get_component<engine::Image>();
        if (auto* face = choice->find_child("Face"))
            if (auto* face_image = face->get_component<engine::Image>()) {
                face_image->set_color(chosen ? chosenColor : otherColor);
                // The label must contrast with what lies behind it, so a face replaces the
                // choice's own image in the test below.
                image = face_image;
            }
        auto* label = choice->find_child("Label");
        if (auto* text = label ? label->get_component<engine::Text>() : nullptr; text && image) {
            const glm::vec4 c = image->color();
            // Weighted brightness picks the ink: the default gold gives about 0.81 and dark text,
            // the default dark blue about 0.19 and white text.
            text->color = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.62f ? kInk : kWhite;
        }
    }
    if (tiltNote) {
        // A missing input service counts as no motion sensor, so the note shows.
        auto* input = context().find_service<engine::InputState>();
        tiltNote->set_active(!input || !input->accelerometer);
    }
}

void register_scheme_choices(engine::ClassRegistry& registry) {
    registry.add<SchemeChoices>("SchemeChoices")
        .field("choices", &SchemeChoices::choices)
        .field("tiltNote", &SchemeChoices::tiltNote)
        .field("chosenColor", &SchemeChoices::chosenColor)
        .field("otherColor", &SchemeChoices::otherColor);
}

}  // namespace game
