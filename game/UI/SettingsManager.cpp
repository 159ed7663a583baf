#include "game/UI/SettingsManager.h"

#include "engine/core/Registry.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/Audio/AudioManager.h"

namespace game {

void SettingsManager::Awake() {
    if (!settingsCanvas) settingsCanvas = GetComponent<engine::Canvas>();
}

void SettingsManager::OpenMenu() {
    SetVolumeSliderValues();
    if (settingsCanvas) settingsCanvas->SetEnabled(true);
}

void SettingsManager::CloseMenu() {
    if (settingsCanvas) settingsCanvas->SetEnabled(false);
    onClose.Invoke();
}

void SettingsManager::OnMusicVolumeChange() {
    AudioManager* audio = AudioManager::Instance();
    if (audio && musicVolumeSlider) audio->musicVolumeChanged(musicVolumeSlider->value);
}

void SettingsManager::OnEffectsVolumeChange() {
    AudioManager* audio = AudioManager::Instance();
    if (audio && effectsVolumeSlider) audio->effectVolumeChanged(effectsVolumeSlider->value);
}

void SettingsManager::SetVolumeSliderValues() {
    // Showing the stored value is not a change by the player: nothing is written back.
    if (musicVolumeSlider) {
        musicVolumeSlider->SetValueWithoutNotify(
            engine::PlayerPrefs::GetFloat(AudioManager::PREF_MUSIC_VOLUME, 1.0f));
    }
    if (effectsVolumeSlider) {
        effectsVolumeSlider->SetValueWithoutNotify(
            engine::PlayerPrefs::GetFloat(AudioManager::PREF_EFFECTS_VOLUME, 1.0f));
    }
}

TRICKSTEP_REGISTER_COMPONENT(SettingsManager) {
    type.Field("settingsCanvas", &SettingsManager::settingsCanvas)
        .Field("musicVolumeSlider", &SettingsManager::musicVolumeSlider)
        .Field("effectsVolumeSlider", &SettingsManager::effectsVolumeSlider)
        .Field("onClose", &SettingsManager::onClose)
        .Method("OpenMenu", &SettingsManager::OpenMenu)
        .Method("CloseMenu", &SettingsManager::CloseMenu)
        .Method("OnMusicVolumeChange", &SettingsManager::OnMusicVolumeChange)
        .Method("OnEffectsVolumeChange", &SettingsManager::OnEffectsVolumeChange)
        .Method("SetVolumeSliderValues", &SettingsManager::SetVolumeSliderValues);
}

}  // namespace game
