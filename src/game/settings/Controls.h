#pragma once
// The settings panel: the steering scheme (on-screen buttons, tilt, steering wheel) and the sound and
// music switches, which are process-wide and never saved; and the switch of the best run's ghost, kept
// in the save store ("Ghosts": 1 on, 2 off) like the advert consent.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class Controls : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> btn;       // the on-screen buttons choice (button + image)
    engine::Ref<engine::GameObject> tilt;      // the tilt choice
    engine::Ref<engine::GameObject> steering;  // the steering wheel choice
    engine::Ref<engine::GameObject> soundOn, soundOff, musicOn, musicOff;
    engine::Ref<engine::GameObject> ghostsOn, ghostsOff;  // shown while ghosts are off, on
    engine::Ref<engine::AudioSource> guiSound;

    static inline bool isFX = false;     // effects: clicks and the pickup sound
    static inline bool isSound = false;  // music and the win and fail jingles
    static inline engine::Ref<Controls> instance;
    static inline bool btnsbool = false, tiltbool = false, steeringbool = false;

    void start() override;
    void on_enable() override;

    void checkSounds();
    void playGUISound();
    void selectBtns();
    void selectTilt();
    void selectSteering();
    void soundOnBtn();
    void soundOffBtn();
    void musicOnBtn();
    void musicOffBtn();
    void ghostsOnBtn();
    void ghostsOffBtn();

private:
    // One choice handler: the switches, which choice is not interactable, the flags and the colours.
    void choose(bool accelerometer, bool wheel, engine::GameObject* chosen);
    // A sound or music switch: the click, then the button pressed goes and its other shows.
    void press_switch(const engine::Ref<engine::GameObject>& pressed, const engine::Ref<engine::GameObject>& other);
    void set_music(bool on);
    void set_ghosts(bool on);
};

void register_controls(engine::ClassRegistry& registry);

}  // namespace game
