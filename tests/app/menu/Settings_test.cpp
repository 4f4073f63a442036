/*
 * Works through the settings panel: the steering choice, the sound and music switches, and the
 * advert consent dialog. Presses go through the real buttons, and their effect is read from the
 * game's settings, the buttons' own state and the stored answers. open_settings launches the menu
 * and waits for the panel to open, while tests that care about the opening itself do those steps
 * by hand. Some checks need a frame after a press, because badges, colours and notes are refreshed
 * as frames run.
 */
#include "app/GameHarness.h"
#include "engine/platform/Input.h"

namespace app::test {
namespace {

using engine::LogLevel;

class SettingsTest : public GameTest {
protected:
    void open_settings() {
        launch_to_menu();
        ASSERT_TRUE(press(kMainPanel + "/Settings"));
        advance(0.4);
    }
    // Returns the text "true" or "false". A choice that is not interactable is the current one, so
    // this also tells which scheme is in use.
    std::string interactable(const char* choice) { return get(kControls + "/" + choice + ".interactable"); }
};

TEST_F(SettingsTest, AFreshPanelLocksTheCurrentSchemeAndEachChoiceLocksItself) {
    open_settings();
    EXPECT_EQ(interactable("Buttons"), "false") << "on-screen buttons are the configured default";
    EXPECT_EQ(interactable("Tilt"), "true");
    // Choosing the wheel must free the buttons choice as well as lock its own, or the player could
    // not go back. The scheme flags exclude each other: Tilt below clears wheel again.
    ASSERT_TRUE(press(kControls + "/Wheel"));
    EXPECT_EQ(get("SteeringSettings.wheel"), "true");
    EXPECT_EQ(get("SteeringSettings.accelerometer"), "false");
    EXPECT_EQ(interactable("Wheel"), "false");
    EXPECT_EQ(interactable("Buttons"), "true");
    EXPECT_EQ(get(kControls + "/Wheel.color"), "(0, 1, 0, 1)");
    EXPECT_EQ(get(kControls + "/Buttons.color"), "(1, 1, 1, 1)");
    EXPECT_EQ(get("Controls.steeringbool"), "true");
    ASSERT_TRUE(press(kControls + "/Tilt"));
    EXPECT_EQ(get("SteeringSettings.accelerometer"), "true");
    EXPECT_EQ(get("SteeringSettings.wheel"), "false");
}

TEST_F(SettingsTest, EveryChoiceKeepsItsNameReadableAndTheChosenOneWearsItsBadge) {
    open_settings();
    const char* choices[] = {"Buttons", "Tilt", "Wheel"};
    // Before any choice every choice is grey: the current one is marked all the same.
    frames(1);
    for (const char* c : choices) {
        // The current choice is found by its lock and not by name, so this part holds for
        // whichever scheme is the default.
        const bool current = get(kControls + "/" + c + ".interactable") == "false";
        EXPECT_EQ(active(kControls + "/" + c + "/Chosen"), current) << c;
        EXPECT_EQ(active(kControls + "/" + c + "/ChosenBar"), current) << c;
    }
    // Wheel comes first because Buttons is already chosen and therefore locked. Each later entry
    // differs from the one before it, so every press meets a free button.
    for (const char* chosen : {"Wheel", "Buttons", "Tilt"}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(press(kControls + "/" + chosen));
        frames(1);
        for (const char* c : choices) {
            // Wrapped in a string so that the letters are compared and not the addresses of two
            // literals.
            const bool is_chosen = std::string(c) == chosen;
            EXPECT_EQ(active(kControls + "/" + c + "/Chosen"), is_chosen) << c;
            EXPECT_EQ(active(kControls + "/" + c + "/ChosenBar"), is_chosen) << c;
            EXPECT_EQ(get(kControls + "/" + c + "#Button.dim_when_off"), "false") << c;
            // In the skin's colours over the handlers' green and white: the chosen one gold with a dark
            // name, the others dark with a white one.
            EXPECT_EQ(get(kControls + "/" + c + "/Face.color"), is_chosen ? "(1, 0.82, 0.2, 1)" : "(0.16, 0.19, 0.28, 1)")
                << c;
            EXPECT_EQ(get(kControls + "/" + c + "/Label#Text.color"),
                      is_chosen ? "(0.09, 0.1, 0.14, 1)" : "(1, 1, 1, 1)") << c;
        }
    }
}

TEST_F(SettingsTest, WithoutAMotionSensorTheTiltChoiceSaysWhatSteersInstead) {
    open_settings();
    auto& input = *engine().find_service<engine::InputState>();
    frames(1);
    EXPECT_TRUE(active(kControls + "/TiltNote"));
    EXPECT_EQ(get(kControls + "/TiltNote.text"), "\"no tilt sensor: keyboard or gamepad steer\"");
    // A reading of about 1 g along one axis, as from a device at rest. Its presence is what
    // removes the note on the next frame.
    input.accelerometer = glm::vec3(0, 0, 9.81f);
    frames(1);
    EXPECT_FALSE(active(kControls + "/TiltNote"));
}

TEST_F(SettingsTest, ClosingRequestsAnInterstitialOpeningDoesNot) {
    launch_to_menu();
    // Drops what the menu's own start logged about adverts, so the counts below belong to opening
    // and closing the panel alone.
    runtime->capture().clear();
    ASSERT_TRUE(press(kMainPanel + "/Settings"));
    EXPECT_EQ(count_logged("SDKService -> Show Interstitial"), 0u);
    EXPECT_TRUE(active(kControls + "/SettingBack"));
    advance(0.4);
    ASSERT_TRUE(press(kControls + "/SettingBack"));
    EXPECT_EQ(count_logged("SDKService -> Show Interstitial"), 1u);
    EXPECT_FALSE(active("/Canvas/ControlPanel"));
    EXPECT_TRUE(active(kMainPanel + "/QuitButton"));
}

TEST_F(SettingsTest, EffectsOffSilencesEveryClick) {
    open_settings();
    auto before = clicks();
    ASSERT_TRUE(press(kControls + "/SoundOff"));
    // The click is played before the switch takes effect.
    EXPECT_EQ(clicks(), before + 1) << "its own click is heard: effects were still on";
    EXPECT_TRUE(active(kControls + "/SoundOn"));
    EXPECT_FALSE(active(kControls + "/SoundOff"));
    press(kControls + "/SettingBack");
    press(kMainPanel + "/Play");
    press(kCarPanel + "/NextCar");
    // Three more presses in different panels add no click, so the count stays at the one from the
    // switch.
    EXPECT_EQ(clicks(), before + 1);
}

TEST_F(SettingsTest, MusicOffDisablesTheMusicSourceAndStaysOffAcrossMenuStarts) {
    open_settings();
    ASSERT_TRUE(press(kControls + "/MusicOff"));
    EXPECT_EQ(get("/SoundManager#AudioSource.enabled"), "false");
    // The music object lives on across this reload, so its source must stay disabled, and the new
    // panel must offer MusicOn to match.
    engine().load_scene("Main");
    frames(2);
    press(kMainPanel + "/Settings");
    EXPECT_TRUE(active(kControls + "/MusicOn")) << "the panel shows music as off";
    EXPECT_EQ(get("/SoundManager#AudioSource.enabled"), "false");
    ASSERT_TRUE(press(kControls + "/MusicOn"));
    EXPECT_EQ(get("/SoundManager#AudioSource.enabled"), "true");
}

TEST_F(SettingsTest, ConsentAnswersAreStoredAndThePanelCloses) {
    open_settings();
    ASSERT_TRUE(press(kControls + "/PrivacyChoices"));
    EXPECT_TRUE(active("/Canvas/Dialogs/DialogConsent"));
    // Answers are passed on to the ad facade, so pressing a button before this frame would find
    // none to tell.
    frames(1);  // the dialog's first frame finds the ad facade
    const std::string frame = "/Canvas/Dialogs/DialogConsent/ConsentFrame";
    advance(0.4);
    ASSERT_TRUE(press(frame + "/PrivacyPolicy"));
    EXPECT_EQ(runtime->opened_urls(),
              (std::vector<std::string>{"https://www.stuntline-games.com/privacy_general/privacy.htm"}));
    EXPECT_TRUE(active("/Canvas/Dialogs/DialogConsent")) << "the privacy link leaves it open";
    ASSERT_TRUE(press(frame + "/Reject"));
    // Rejecting stores 2 and accepting stores 1. Both differ from a question that was never
    // answered, so a refusal is remembered too.
    EXPECT_EQ(pref("newconsent"), 2);
    EXPECT_TRUE(logged(LogLevel::Info, "consent gdpr after = False"));
    EXPECT_FALSE(active("/Canvas/Dialogs/DialogConsent"));
    // Opens the dialog by name through the handler, without going back through the settings panel.
    // The wait after it lets the frame open before Accept is pressed.
    Inspector(engine()).call("Main.showDialog", "DialogConsent");
    advance(0.4);
    ASSERT_TRUE(press(frame + "/Accept"));
    EXPECT_EQ(pref("newconsent"), 1);
    EXPECT_TRUE(logged(LogLevel::Info, "consent gdpr after = True"));
    Inspector(engine()).call("Main.showDialog", "None");
    EXPECT_FALSE(active("/Canvas/Dialogs/DialogConsent")) << "None hides every dialog";
}

TEST_F(SettingsTest, AFirstStartAsksForAdvertConsentOverTheMenuUntilItIsAnswered) {
    // Must be set before the launch, since the menu decides during its start whether to ask.
    consent_answered = false;
    const std::string dialog = "/Canvas/Dialogs/DialogConsent";
    launch_to_menu();
    EXPECT_TRUE(active(dialog));
    EXPECT_FALSE(press(kMainPanel + "/Play")) << "the panel takes the menu's touches until it is answered";
    // The menu again in the same launch (back from a level): once a launch is enough.
    ASSERT_TRUE(engine().load_scene("Main"));
    // Gives the dialog time to appear if the second menu start wrongly asked again.
    advance(0.5);
    EXPECT_FALSE(active(dialog));

    // Nothing was answered in the first launch, so the question is still open. Only the end of
    // that launch makes it appear again.
    launch_to_menu();
    EXPECT_TRUE(active(dialog)) << "still never answered: asked again at the next launch";
    advance(0.4);
    ASSERT_TRUE(press(dialog + "/ConsentFrame/Accept"));
    EXPECT_EQ(pref("newconsent"), 1);
    EXPECT_FALSE(active(dialog));
    // The stored answer outlives the launch and keeps the dialog away.
    launch_to_menu();
    EXPECT_FALSE(active(dialog)) << "answered: only Settings brings it back";
}

}  // namespace
}  // namespace app::test
