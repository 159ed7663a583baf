#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
class Slider;
class Text;
}  // namespace engine

namespace game {

// Music and effects volume, opened from the main menu and from the pause menu. The sliders are
// set from the stored volumes at every opening; the scene binds their changes to the two
// handlers, and binds in onClose what follows the closing.
//
// Beside the volumes the menu holds the mute switch (the audio manager's), the switch that keeps
// the on-screen buttons shown ("ShowTouchControls") and the consent SDK's privacy entry points:
// the privacy-options form, usable where the SDK requires it, and forgetting the stored consent.
class SettingsManager : public engine::Behaviour {
public:
    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> settingsCanvas;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::Slider> effectsVolumeSlider;
    engine::CallList onClose;
    // Labels that show the two switches' state; the privacy-options button.
    engine::Ref<engine::Text> muteLabel;
    engine::Ref<engine::Text> touchControlsLabel;
    engine::Ref<engine::Button> privacyButton;

    void OpenMenu();
    void CloseMenu();
    void OnMusicVolumeChange();
    void OnEffectsVolumeChange();
    void SetVolumeSliderValues();
    void ToggleMuteState();
    void ToggleTouchControls();
    void ShowPrivacyOptionsForm();
    void ResetConsentInformation();

    void Awake() override;

private:
    void ShowSwitches();
    void UpdatePrivacyButton();
};

}  // namespace game
