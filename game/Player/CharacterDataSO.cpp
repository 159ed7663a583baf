/*
 * Looks up catalogue entries, either by character name or through the stored preference, and
 * registers the records that make up the catalogue. SelectedIndex may write to the preferences as
 * well as read them. The registered strings are the field names data uses, so renaming a member
 * leaves data readable only while its string stays the same.
 */
#include "game/Player/CharacterDataSO.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/store/Preferences.h"

namespace game {

const CharacterData* CharacterDataSO::Find(CharacterName name) const {
    // The first match wins if a name is listed twice. The returned pointer refers into
    // characterData, so it must not outlive the catalogue or a change to that list.
    for (const CharacterData& entry : characterData) {
        if (entry.charName == name) return &entry;
    }
    return nullptr;
}

int CharacterDataSO::SelectedIndex(engine::PreferencesStore& prefs) const {
    const int index = prefs.GetInt(PREF_CHARACTER, 0);
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number. With 5 entries, 0 to 4 pass, while 5 or -1 falls through to the reset.
    if (index >= 0 && static_cast<std::size_t>(index) < characterData.size()) return index;
    engine::Log::Warning("\"{}\" is {}, outside the {} entries of {}: the first character is taken",
                         PREF_CHARACTER, index, characterData.size(), PATH);
    prefs.SetInt(PREF_CHARACTER, 0);
    // An empty catalogue also ends here, so 0 is not proof that an entry exists: callers must
    // check for an empty list before indexing with it.
    return 0;
}

TRICKSTEP_REGISTER_RECORD(CharacterData) {
    type.Field("charName", &CharacterData::charName)
        .Field("rarity", &CharacterData::rarity)
        .Field("charSprite", &CharacterData::charSprite)
        .Field("animatorController", &CharacterData::animatorController)
        .Field("unlocksAtLvl", &CharacterData::unlocksAtLvl)
        .Field("unLockDeathCount", &CharacterData::unLockDeathCount)
        .Field("moveSpeed", &CharacterData::moveSpeed)
        .Field("jumpForce", &CharacterData::jumpForce)
        .Field("extraJumpForce", &CharacterData::extraJumpForce)
        .Field("maxAirJumpCnt", &CharacterData::maxAirJumpCnt)
        .Field("dashSpeed", &CharacterData::dashSpeed)
        .Field("dashDuration", &CharacterData::dashDuration)
        .Field("dashCooldownDuration", &CharacterData::dashCooldownDuration)
        .Field("canWallGrab", &CharacterData::canWallGrab)
        .Field("grabCheckRadius", &CharacterData::grabCheckRadius)
        .Field("grabRightOffset", &CharacterData::grabRightOffset)
        .Field("grabLeftOffset", &CharacterData::grabLeftOffset)
        .Field("wallSlideSpeed", &CharacterData::wallSlideSpeed)
        .Field("wallJumpForce", &CharacterData::wallJumpForce)
        .Field("price", &CharacterData::price);
}

TRICKSTEP_REGISTER_RECORD(PlayerLifeData) {
    type.Field("InitLifeCount", &PlayerLifeData::InitLifeCount)
        .Field("MaxLivesBound", &PlayerLifeData::MaxLivesBound)
        .Field("FoodTradeForLivesFactor", &PlayerLifeData::FoodTradeForLivesFactor);
}

TRICKSTEP_REGISTER_RECORD(CharacterDataSO) {
    type.Field("characterData", &CharacterDataSO::characterData)
        .Field("playerLifeData", &CharacterDataSO::playerLifeData);
}

}  // namespace game
