/*
 * Dresses the player as the selected character: it takes the catalogue entry the preference points
 * to, gives it to PlayerMovement and sets the animator's controller. This happens on each enable,
 * so a changed selection is picked up then.
 */
#include "game/Player/CharacterLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/store/Preferences.h"
#include "game/Player/PlayerMovement.h"

namespace game {

void CharacterLoader::Awake() {
    if (!playerMovement) playerMovement = GetComponent<PlayerMovement>();
}

void CharacterLoader::OnEnable() {
    // Must come before SelectedIndex, which returns 0 even for an empty list and would lead to an
    // out of range access.
    if (!charData || charData->characterData.empty()) {
        engine::Log::Warning("CharacterLoader on {}: no character catalogue, the player keeps its own look",
                             gameObject()->Path());
        return;
    }
    const CharacterData& entry =
        charData->characterData[static_cast<std::size_t>(charData->SelectedIndex(world().prefs()))];
    // Movement and animator are applied independently, so a missing one does not stop the other.
    if (PlayerMovement* movement = playerMovement.Get()) movement->SetData(entry);
    if (engine::Animator* animator = m_animator.Get()) animator->controller = entry.animatorController;
}

TRICKSTEP_REGISTER_COMPONENT(CharacterLoader) {
    type.Field("playerMovement", &CharacterLoader::playerMovement)
        .Field("charData", &CharacterLoader::charData)
        .Field("m_animator", &CharacterLoader::m_animator);
}

}  // namespace game
