/*
 * Fills one calendar cell from a reward step and switches its claimed mark; each reference is
 * optional and skipped when unset.
 */
#include "game/UI/DailyBonus/ItemDailyBonus.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// The coin and character visuals exclude each other, and both are set on every call, so a cell can
// be filled again with the other type.
void ItemDailyBonus::SetData(const DailyRewardItem& item) {
    const bool coins = item.rewardType == DailyBonusRewardType::COIN;
    if (m_textDay) m_textDay->text = item.day;
    if (engine::Text* quantity = m_textItemQuantity.Get()) {
        quantity->text = std::to_string(item.quantity);
        // A character step's quantity is only its fallback payment, so the number is hidden there.
        quantity->gameObject()->SetActive(coins);
    }
    if (m_icon) m_icon->sprite = item.icon;
    if (m_visualRewardGold) m_visualRewardGold->SetActive(coins);
    if (m_visualRewardCharacter) m_visualRewardCharacter->SetActive(!coins);
}

// Keeps the flag in step with the mark, even when no mark is set.
void ItemDailyBonus::SetReceived(bool received) {
    if (m_markAsReceived) m_markAsReceived->SetActive(received);
    isSelected = received;
}

TRICKSTEP_REGISTER_COMPONENT(ItemDailyBonus) {
    type.Field("m_textDay", &ItemDailyBonus::m_textDay)
        .Field("m_textItemQuantity", &ItemDailyBonus::m_textItemQuantity)
        .Field("m_icon", &ItemDailyBonus::m_icon)
        .Field("m_markAsReceived", &ItemDailyBonus::m_markAsReceived)
        .Field("m_visualRewardGold", &ItemDailyBonus::m_visualRewardGold)
        .Field("m_visualRewardCharacter", &ItemDailyBonus::m_visualRewardCharacter)
        .Field("isSelected", &ItemDailyBonus::isSelected);
}

}  // namespace game
