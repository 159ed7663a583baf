#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/UI/DailyBonus/DailyBonusRewardConfig.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

// One cell of the check-in calendar: the step's caption, reward and icon, and a mark once claimed.
class ItemDailyBonus : public engine::Behaviour {
public:
    engine::Ref<engine::Text> m_textDay;
    engine::Ref<engine::Text> m_textItemQuantity;
    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::GameObject> m_markAsReceived;
    engine::Ref<engine::GameObject> m_visualRewardGold;
    engine::Ref<engine::GameObject> m_visualRewardCharacter;
    // True once the step is claimed.
    bool isSelected = false;

    void SetData(const DailyRewardItem& item);
    void SetReceived(bool received);
};

}  // namespace game
