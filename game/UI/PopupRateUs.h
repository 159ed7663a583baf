#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
}  // namespace engine

namespace game {

// Asks the player to rate the game: the dialog grows in over a darkening fog after `delay`
// seconds, the fog becomes a close control half a delay later, and rating opens the store page
// and sets "isGameRated" so the level loop never offers it again.
class PopupRateUs : public engine::Behaviour {
public:
    static constexpr float SHOW_SECONDS = 0.3f;
    static constexpr float CLOSE_SECONDS = 0.4f;
    static inline const std::string STORE_URL_PREFIX = "market://details?id=";

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> fog;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float delay = 0;
    // The fog's authored opacity, read on creation.
    float currentFogAlpha = 0;
    // The fog's button, found on creation.
    engine::Ref<engine::Button> closeButton;

    void ShowPopup();
    void OnCloseButtonClick();
    void OnRateUsButtonClick();

    void Awake() override;

private:
    engine::Routine IEShowFog();
    void SetFogAlpha(float alpha);
    void SetPanelScale(float scale);

    float m_grow = 0;
};

}  // namespace game
