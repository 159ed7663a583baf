/*
 * Shows the stored settings and passes each change to its owner: volumes and mute to the audio
 * manager, touch buttons to the on-screen controls, consent to the privacy helper. OpenMenu
 * refreshes sliders, labels and privacy button before enabling the canvas, so the menu appears
 * with current values. The switches keep no state here: a toggle changes the owner or the
 * preference, and ShowSwitches then reads it back.
 */
#include "game/UI/SettingsManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Input/OnScreenControls.h"
#include "game/Manager/AdsManager/PrivacyOptions.h"

namespace game {

namespace {

bool TouchControlsAlwaysShown(const engine::PreferencesStore& prefs) {
    // Only a stored 1 means always shown; an unset preference reads as 0, the automatic mode.
    return prefs.GetInt(OnScreenControls::PREF_SHOW_TOUCH_CONTROLS, 0) == 1;
}

// A live audio manager has the say. The preference is the fallback without one, and unset counts
// as sound on.
bool Muted(engine::World& world) {
    if (const AudioManager* audio = AudioManager::Instance(world)) return audio->isMuted;
    return world.prefs().GetInt(AudioManager::PREF_MUTED, 0) == 1;
}

}  // namespace

void SettingsManager::Awake() {
    if (!settingsCanvas) settingsCanvas = GetComponent<engine::Canvas>();
}

void SettingsManager::OpenMenu() {
    SetVolumeSliderValues();
    ShowSwitches();
    UpdatePrivacyButton();
    if (settingsCanvas) settingsCanvas->SetEnabled(true);
}

void SettingsManager::CloseMenu() {
    if (settingsCanvas) settingsCanvas->SetEnabled(false);
    // Listeners run with the canvas already off, which is also what PauseManager reads to tell
    // whether settings still hold the pause.
    onClose.Invoke();
}

void SettingsManager::OnMusicVolumeChange() {
    AudioManager* audio = AudioManager::Instance(world());
    // Without an audio manager the slider's move is dropped; nothing is stored from here.
    if (audio && musicVolumeSlider) audio->musicVolumeChanged(musicVolumeSlider->value);
}

void SettingsManager::OnEffectsVolumeChange() {
    AudioManager* audio = AudioManager::Instance(world());
    if (audio && effectsVolumeSlider) audio->effectVolumeChanged(effectsVolumeSlider->value);
}

// A volume that was never stored shows as 1.
void SettingsManager::SetVolumeSliderValues() {
    // Showing the stored value is not a change by the player: nothing is written back.
    if (musicVolumeSlider) {
        musicVolumeSlider->SetValueWithoutNotify(
            world().prefs().GetFloat(AudioManager::PREF_MUSIC_VOLUME, 1.0f));
    }
    if (effectsVolumeSlider) {
        effectsVolumeSlider->SetValueWithoutNotify(
            world().prefs().GetFloat(AudioManager::PREF_EFFECTS_VOLUME, 1.0f));
    }
}

void SettingsManager::ToggleMuteState() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->ToggleMuteState();
    ShowSwitches();
}

// The new state is the opposite of the stored one: 1 turns to 0, and 0 or unset turns to 1. A
// scene without on-screen controls gets the preference written directly. The label is read from
// that preference, so SetAlwaysShown has to store the value for the label to follow.
void SettingsManager::ToggleTouchControls() {
    const bool alwaysShown = !TouchControlsAlwaysShown(world().prefs());
    if (OnScreenControls* controls = world().FindObjectOfType<OnScreenControls>()) {
        controls->SetAlwaysShown(alwaysShown);
    } else {
        world().prefs().SetInt(OnScreenControls::PREF_SHOW_TOUCH_CONTROLS, alwaysShown ? 1 : 0);
    }
    ShowSwitches();
}

void SettingsManager::ShowPrivacyOptionsForm() {
    // The form may finish after this menu is destroyed, hence the tested reference. The button is
    // refreshed because the player's choice can change its state.
    PrivacyOptions::ShowForm(world(), [self = engine::Ref<SettingsManager>(this)] {
        if (self) self->UpdatePrivacyButton();
    });
}

void SettingsManager::ResetConsentInformation() {
    PrivacyOptions::Reset(world());
    // Forgetting the consent can change whether the form is needed, so the button is updated at
    // once.
    UpdatePrivacyButton();
}

void SettingsManager::ShowSwitches() {
    if (muteLabel) muteLabel->text = Muted(world()) ? "SOUND: OFF" : "SOUND: ON";
    if (touchControlsLabel)
        touchControlsLabel->text =
            TouchControlsAlwaysShown(world().prefs()) ? "TOUCH BUTTONS: ALWAYS" : "TOUCH BUTTONS: AUTO";
}

void SettingsManager::UpdatePrivacyButton() {
    // The privacy helper decides the button's state; it receives null when no button is set.
    PrivacyOptions::UpdateButton(world(), privacyButton.Get());
}

// The scene binds handlers by these names, so renaming a string here means updating the scene too.
TRICKSTEP_REGISTER_COMPONENT(SettingsManager) {
    type.Field("settingsCanvas", &SettingsManager::settingsCanvas)
        .Field("musicVolumeSlider", &SettingsManager::musicVolumeSlider)
        .Field("effectsVolumeSlider", &SettingsManager::effectsVolumeSlider)
        .Field("onClose", &SettingsManager::onClose)
        .Field("muteLabel", &SettingsManager::muteLabel)
        .Field("touchControlsLabel", &SettingsManager::touchControlsLabel)
        .Field("privacyButton", &SettingsManager::privacyButton)
        .Method("OpenMenu", &SettingsManager::OpenMenu)
        .Method("CloseMenu", &SettingsManager::CloseMenu)
        .Method("OnMusicVolumeChange", &SettingsManager::OnMusicVolumeChange)
        .Method("OnEffectsVolumeChange", &SettingsManager::OnEffectsVolumeChange)
        .Method("SetVolumeSliderValues", &SettingsManager::SetVolumeSliderValues)
        .Method("ToggleMuteState", &SettingsManager::ToggleMuteState)
        .Method("ToggleTouchControls", &SettingsManager::ToggleTouchControls)
        .Method("ShowPrivacyOptionsForm", &SettingsManager::ShowPrivacyOptionsForm)
        .Method("ResetConsentInformation", &SettingsManager::ResetConsentInformation);
}

}  // namespace game
