#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Player/CharacterDataSO.h"

namespace engine {
class Animator;
}

namespace game {

class PlayerMovement;

// Dresses the player as the selected character each time it is enabled: the look, the
// animations and the movement statistics of the catalogue entry "Character" names.
class CharacterLoader : public engine::Behaviour {
public:
    // Taken from the same object on creation when unset.
    engine::Ref<PlayerMovement> playerMovement;
    CharacterCatalogueRef charData;
    // Another animator to re-skin; may be absent.
    engine::Ref<engine::Animator> m_animator;

    void Awake() override;
    void OnEnable() override;
};

}  // namespace game
