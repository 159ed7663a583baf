/*
 * Shows a won character by letting an animator drive a sprite renderer and mirroring the result
 * into a UI image. SetData supplies the sprite and controller, and LateUpdate does the copying
 * from then on.
 */
#include "game/UI/ReceiveNewCharacterPopup.h"

#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/Player/CharacterDataSO.h"

namespace game {

void ReceiveNewCharacterPopup::SetData(const CharacterData& entry) {
    // This gives the image a picture even when no animator is set.
    if (m_characterSpriteRenderer) m_characterSpriteRenderer->sprite = entry.charSprite;
    engine::Animator* animator = m_characterAnimator.Get();
    if (!animator) return;
    animator->controller = entry.animatorController;
    // The animator binds its controller when enabled: start the new one from its first state.
    if (animator->isActiveAndEnabled()) {
        animator->SetEnabled(false);
        animator->SetEnabled(true);
    }
}

void ReceiveNewCharacterPopup::LateUpdate() {
    if (!m_characterImage || !m_characterSpriteRenderer) return;
    // Animations hold a sprite for several frames, so the image is written only when the sprite
    // differs.
    if (m_characterImage->sprite != m_characterSpriteRenderer->sprite)
        m_characterImage->sprite = m_characterSpriteRenderer->sprite;
}

TRICKSTEP_REGISTER_COMPONENT(ReceiveNewCharacterPopup) {
    type.Field("m_characterAnimator", &ReceiveNewCharacterPopup::m_characterAnimator)
        .Field("m_characterSpriteRenderer", &ReceiveNewCharacterPopup::m_characterSpriteRenderer)
        .Field("m_characterImage", &ReceiveNewCharacterPopup::m_characterImage);
}

}  // namespace game
