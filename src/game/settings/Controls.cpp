/*
 * Runs the settings panel: button handlers change the process-wide steering, effects and music
 * switches, and the panel's objects are updated to match. Each on/off switch is a pair of buttons
 * of which one shows at a time, the "on" button while the switch is off. Enabling the panel
 * redraws these pairs from the current state, since the scene may have been loaded after the
 * switches changed. The ghost switch alone is written to the preference store.
 */
#include "game/settings/Controls.h"

#include "engine/ui/UiElements.h"
#include "game/ghost/GhostCar.h"
#include "game/menu/SoundManager.h"
#include "game/saved_state/SavedStateKeys.h"
#include "vehicle/SteeringSettings.h"

namespace game {

namespace {

// Does nothing for an unassigned choice or one without a Button, so a scene may leave choices out.
void set_interactable(engine::GameObject* choice, bool interactable) {
    if (!choice) return;
    if (auto* b = choice->get_component<engine::Button>()) b->interactable = interactable;
}

void set_color(engine::GameObject* choice, glm::vec4 color) {
    if (!choice) return;
    if (auto* i = choice->get_component<engine::Image>()) i->set_color(color);
}

void show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->set_active(on);
}

constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};

}  // namespace

void Controls::start() {
    // The flags are cleared even when a scheme is already in force. They are set in choose, so
    // after a start they tell of a choice pressed on the panel, not of the current scheme;
    // SteeringSettings holds that.
    btnsbool = steeringbool = tiltbool = false;
    instance = this;
    const bool a = vehicle::SteeringSettings::accelerometer, w = vehicle::SteeringSettings::wheel;
    // The current scheme's choice is the one that cannot be pressed; both on leaves the scene's states.
    if (!a && !w) {
        set_interactable(btn.get(), false);
        set_interactable(tilt.get(), true);
        set_interactable(steering.get(), true);
    } else if (!a && w) {
        set_interactable(steering.get(), false);
        set_interactable(btn.get(), true);
        set_interactable(tilt.get(), true);
    } else if (a && !w) {
        set_interactable(tilt.get(), false);
        set_interactable(btn.get(), true);
        set_interactable(steering.get(), true);
    }
}

void Controls::on_enable() { checkSounds(); }

void Controls::checkSounds() {
    // The "on" button is what the player presses to switch on, so it shows while the switch is
    // off. With isSound false, musicOn shows and musicOff is hidden.
    show(musicOn, !isSound);
    show(musicOff, isSound);
    show(soundOn, !isFX);
    show(soundOff, isFX);
    // The ghost state is read from the store each time, because this class keeps no copy of it.
    const bool ghosts = GhostCar::enabled(prefs());
    show(ghostsOn, !ghosts);
    show(ghostsOff, ghosts);
}

void Controls::playGUISound() {
    // Clicks count as effects, so they follow isFX and not the music switch.
    if (isFX && guiSound) guiSound->play();
}

// The three select handlers differ just in the pair of switches and the object they pass: buttons
// are false/false, tilt true/false and the wheel false/true. Both true is never set from here,
// though start allows for it.
void Controls::choose(bool accelerometer, bool wheel, engine::GameObject* chosen) {
    playGUISound();
    vehicle::SteeringSettings::accelerometer = accelerometer;
    vehicle::SteeringSettings::wheel = wheel;
    for (engine::GameObject* g : {btn.get(), tilt.get(), steering.get()}) {
        // Comparing with the chosen object locks that choice and frees the other two in one pass,
        // so the previous choice needs no remembering. SchemeChoices reads this same interactable
        // state to find the chosen one.
        set_interactable(g, g != chosen);
        set_color(g, g == chosen ? kGreen : kWhite);
    }
    btnsbool = chosen == btn.get();
    tiltbool = chosen == tilt.get();
    steeringbool = chosen == steering.get();
}

void Controls::selectBtns() { choose(false, false, btn.get()); }
void Controls::selectTilt() { choose(true, false, tilt.get()); }
void Controls::selectSteering() { choose(false, true, steering.get()); }

// The click comes first and tests the switch before it changes.
void Controls::press_switch(const engine::Ref<engine::GameObject>& pressed,
                            const engine::Ref<engine::GameObject>& other) {
    playGUISound();
    show(pressed, false);
    show(other, true);
}

void Controls::soundOnBtn() {
    press_switch(soundOn, soundOff);
    // Set after the click has been tested, so switching effects on is silent, while switching them
    // off still clicks.
    isFX = true;
}

void Controls::soundOffBtn() {
    press_switch(soundOff, soundOn);
    isFX = false;
}

// Switches the audio source on the music object itself. The callers set isSound first, so the
// player's choice holds even when there is no music object and this returns early.
void Controls::set_music(bool on) {
    SoundManager* music = SoundManager::Instance();
    if (!music) {
        log().warning("Controls: there is no music object to switch");
        return;
    }
    if (auto* source = music->game_object().get_component<engine::AudioSource>()) source->set_enabled(on);
}

void Controls::musicOnBtn() {
    press_switch(musicOn, musicOff);
    isSound = true;
    set_music(true);
}

void Controls::musicOffBtn() {
    press_switch(musicOff, musicOn);
    isSound = false;
    set_music(false);
}

void Controls::ghostsOnBtn() { set_ghosts(true); }
void Controls::ghostsOffBtn() { set_ghosts(false); }

// Unlike press_switch, this sets both buttons from the wanted state, so a repeated call with the
// same value leaves the same picture.
void Controls::set_ghosts(bool on) {
    playGUISound();
    show(ghostsOn, !on);
    show(ghostsOff, on);
    // Off is stored as 2 and not 0, so a store without a choice can be told from one where the
    // ghost was switched off.
    prefs().write(saved_state::keys::Ghosts, on ? 1 : 2);
    // Applies the choice at once to a ghost that exists now; without one, the stored value is all
    // that changes.
    if (GhostCar::instance) GhostCar::instance->show(on);
}

// The registered names are plain strings, so renaming a member in C++ does not rename them; scene
// data that uses a name must change with its string.
void register_controls(engine::ClassRegistry& registry) {
    registry.add<Controls>("Controls")
        .field("btn", &Controls::btn)
        .field("tilt", &Controls::tilt)
        .field("steering", &Controls::steering)
        .field("soundOn", &Controls::soundOn)
        .field("soundOff", &Controls::soundOff)
        .field("musicOn", &Controls::musicOn)
        .field("musicOff", &Controls::musicOff)
        .field("ghostsOn", &Controls::ghostsOn)
        .field("ghostsOff", &Controls::ghostsOff)
        .field("guiSound", &Controls::guiSound)
        .static_field("isFX", &Controls::isFX)
        .static_field("isSound", &Controls::isSound)
        .static_field("instance", &Controls::instance)
        .static_field("btnsbool", &Controls::btnsbool)
        .static_field("tiltbool", &Controls::tiltbool)
        .static_field("steeringbool", &Controls::steeringbool)
        .handler("checkSounds", &Controls::checkSounds)
        .handler("playGUISound", &Controls::playGUISound)
        .handler("selectBtns", &Controls::selectBtns)
        .handler("selectTilt", &Controls::selectTilt)
        .handler("selectSteering", &Controls::selectSteering)
        .handler("soundOnBtn", &Controls::soundOnBtn)
        .handler("soundOffBtn", &Controls::soundOffBtn)
        .handler("musicOnBtn", &Controls::musicOnBtn)
        .handler("musicOffBtn", &Controls::musicOffBtn)
        .handler("ghostsOnBtn", &Controls::ghostsOnBtn)
        .handler("ghostsOffBtn", &Controls::ghostsOffBtn);
}

}  // namespace game
