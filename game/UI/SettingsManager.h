#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class Slider;
}  // namespace engine

namespace game {

// Music and effects volume, opened from the main menu and from the pause menu. The sliders are
// set from the stored volumes at every opening; the scene binds their changes to the two
// handlers, and binds in onClose what follows the closing.
class SettingsManager : public engine::Behaviour {
public:
    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> settingsCanvas;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::Slider> effectsVolumeSlider;
    engine::CallList onClose;

    void OpenMenu();
    void CloseMenu();
    void OnMusicVolumeChange();
    void OnEffectsVolumeChange();
    void SetVolumeSliderValues();

    void Awake() override;
};

}  // namespace game
