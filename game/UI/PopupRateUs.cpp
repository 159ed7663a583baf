/*
 * Drives the dialog's scale and the fog's opacity from one value, m_grow, which runs from 0 to 1
 * on showing and back to 0 on closing. ShowPopup starts a coroutine that waits, launches the
 * growth and later enables the fog's close button. Closing cancels both and deactivates the
 * objects when its own tween ends. Both tweens are registered under this object, which is how
 * KillTweens finds them.
 */
#include "game/UI/PopupRateUs.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/store/Preferences.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/Utilities/GameStatics.h"

namespace game {

void PopupRateUs::Awake() {
    if (!fog) return;
    // Read before the first showing, because SetFogAlpha overwrites the colour and a later read
    // would give a faded value.
    currentFogAlpha = fog->color.a;
    if (engine::Button* button = fog->GetComponent<engine::Button>()) closeButton = button;
}

void PopupRateUs::ShowPopup() {
    gameObject()->SetActive(true);
    if (fog) fog->gameObject()->SetActive(true);
    SetFogAlpha(0.0f);
    if (closeButton) closeButton->interactable = false;
    // A closing still in progress has to be dropped, or its completion would deactivate the popup
    // just reopened.
    engine::KillTweens(world(), this);
    StopAllCoroutines();
    StartCoroutine(IEShowFog());
}

// With a delay of 1 the growth starts at 1 second and ends at 1.3, and the fog accepts clicks at
// 1.5. With a delay of 0.4 the second wait is 0.2, so a click can arrive during the growth.
engine::Routine PopupRateUs::IEShowFog() {
    co_await engine::WaitForSeconds(delay);
    m_grow = 0.0f;
    engine::Tweens::Of(world())
        .To(
            this, [this] { return m_grow; },
            [this](const float& v) {
                m_grow = v;
                if (canvasGroup) canvasGroup->alpha = 1.0f;
                SetPanelScale(v);
                // An authored opacity of 0.6 gives 0.3 when the growth is halfway.
                SetFogAlpha(currentFogAlpha * v);
            },
            1.0f, SHOW_SECONDS)
        .SetEase(engine::Ease::OutCubic)
        .OnStart([this] {
            if (panel) panel->SetActive(true);
            // The panel is activated transparent so that its old scale is not seen; the tween's
            // setter makes it opaque as it writes the new one.
            if (canvasGroup) canvasGroup->alpha = 0.0f;
        });
    co_await engine::WaitForSeconds(delay * 0.5f);
    if (closeButton) closeButton->interactable = true;
}

void PopupRateUs::OnCloseButtonClick() {
    engine::KillTweens(world(), this);
    StopAllCoroutines();
    // The tween reads this as its start, so closing runs from full size even if the growth was cut
    // short.
    m_grow = 1.0f;
    engine::Tweens::Of(world())
        .To(
            this, [this] { return m_grow; },
            [this](const float& v) {
                m_grow = v;
                SetPanelScale(v);
                SetFogAlpha(currentFogAlpha * v);
            },
            0.0f, CLOSE_SECONDS)
        .SetEase(engine::Ease::InCubic)
        .OnComplete([this] {
            gameObject()->SetActive(false);
            if (panel) panel->SetActive(false);
            if (fog) fog->gameObject()->SetActive(false);
        });
}

void PopupRateUs::OnRateUsButtonClick() {
    const std::string appId(engine::Device::ApplicationId());
    engine::Log::Info(appId);
    world().device().OpenURL(STORE_URL_PREFIX + appId);
    // This records that the store page was requested, not that a rating was given.
    world().prefs().SetInt(GameStatics::IS_GAME_RATED, 1);
    OnCloseButtonClick();
}

void PopupRateUs::SetFogAlpha(float alpha) {
    // The fog is black whatever colour was authored; only the authored opacity is kept.
    if (fog) fog->color = engine::Color{0.0f, 0.0f, 0.0f, alpha};
}

void PopupRateUs::SetPanelScale(float scale) {
    if (panel) panel->transform()->SetLocalScale(glm::vec3(scale));
}

TRICKSTEP_REGISTER_COMPONENT(PopupRateUs) {
    type.Field("panel", &PopupRateUs::panel)
        .Field("fog", &PopupRateUs::fog)
        .Field("canvasGroup", &PopupRateUs::canvasGroup)
        .Field("delay", &PopupRateUs::delay)
        .Field("currentFogAlpha", &PopupRateUs::currentFogAlpha)
        .Field("closeButton", &PopupRateUs::closeButton)
        .Method("ShowPopup", &PopupRateUs::ShowPopup)
        .Method("OnCloseButtonClick", &PopupRateUs::OnCloseButtonClick)
        .Method("OnRateUsButtonClick", &PopupRateUs::OnRateUsButtonClick);
}

}  // namespace game
