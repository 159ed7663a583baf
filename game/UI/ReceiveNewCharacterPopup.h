#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Image;
class SpriteRenderer;
}  // namespace engine

namespace game {

struct CharacterData;

// Shows a character just won: its animations play on a hidden sprite renderer and the UI image
// copies that renderer's sprite every frame, so the picture in the menu moves.
class ReceiveNewCharacterPopup : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_characterAnimator;
    // Driven by the animator; switched off in the template, as only the image is seen.
    engine::Ref<engine::SpriteRenderer> m_characterSpriteRenderer;
    engine::Ref<engine::Image> m_characterImage;

    void SetData(const CharacterData& entry);

    // After the animator has stepped (it animates in LateUpdate too, and comes first on the object).
    void LateUpdate() override;
};

}  // namespace game
