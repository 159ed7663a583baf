#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "game/Player/CharacterName.h"

namespace engine {
class PreferencesStore;
}

namespace game {

// One entry of the character catalogue: look, movement statistics, price and unlock rules.
// Field defaults are the player template's own movement values, so an entry lists only what
// makes its character different.
struct CharacterData {
    CharacterName charName = CharacterName::None;
    CharacterRare rarity = CharacterRare::Common;
    // The menu portrait and the player's first sprite.
    engine::Sprite charSprite;
    engine::AnimatorControllerRef animatorController;
    // 1-based level number the player must be able to play.
    std::int32_t unlocksAtLvl = 0;
    // Below zero: the play life counter must have fallen to this value; 0 or more: no requirement.
    std::int32_t unLockDeathCount = 0;
    float moveSpeed = 7;
    float jumpForce = 14;
    float extraJumpForce = 10;
    std::int32_t maxAirJumpCnt = 1;
    float dashSpeed = 21;
    float dashDuration = 0.2f;
    float dashCooldownDuration = 1;
    bool canWallGrab = true;
    float grabCheckRadius = 0.1f;
    glm::vec2 grabRightOffset{0.45f, 0};
    glm::vec2 grabLeftOffset{-0.45f, 0};
    float wallSlideSpeed = 2.5f;
    glm::vec2 wallJumpForce{15, 15};
    // 0 or less: free to unlock.
    std::int32_t price = 0;
};

// The menu life balance's rules for the extra-lives trade.
struct PlayerLifeData {
    std::int32_t InitLifeCount = 3;
    std::int32_t MaxLivesBound = 10;
    std::int32_t FoodTradeForLivesFactor = 3;
};

// The character catalogue (Resources/Data/CharacterCatalogue). The "Character" preference is an
// index into `characterData`.
struct CharacterDataSO {
    static constexpr const char* PATH = "Data/CharacterCatalogue";
    static inline const std::string PREF_CHARACTER = "Character";

    std::vector<CharacterData> characterData;
    PlayerLifeData playerLifeData;

    // The entry of that character, or null when the catalogue has none.
    const CharacterData* Find(CharacterName name) const;
    // The "Character" preference (default 0). A stored index outside the list (entries taken
    // out of the catalogue, a damaged file) selects entry 0: one warning naming the index, and
    // the preference is set to 0 so the menu and the player agree on the character worn.
    int SelectedIndex(engine::PreferencesStore& prefs) const;
};

using CharacterCatalogueRef = std::shared_ptr<const CharacterDataSO>;

}  // namespace game
