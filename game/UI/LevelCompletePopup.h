#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/Manager/AdsManager/ShowResult.h"

namespace engine {
class Button;
class GameObject;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

// The level-complete panel: shows the coin reward while the coins fly to the HUD, offers to
// triple it once per showing with a rewarded video, and leads to the next level, a replay or
// the menu. The Next button grows in NEXT_BUTTON_DELAY seconds after each showing.
class LevelCompletePopup : public engine::Behaviour {
public:
    static constexpr float NEXT_BUTTON_DELAY = 2.0f;
    static constexpr float NEXT_BUTTON_GROW_SECONDS = 0.5f;

    engine::Ref<engine::Button> m_buttonNextLevel;
    // Triples the reward by video.
    engine::Ref<engine::Button> m_buttonX2Reward;
    engine::Ref<engine::Text> m_textRewardQuantity;
    engine::Ref<engine::GameObject> completeCircleAnim;
    engine::Ref<engine::ParticleSystem> confettiVfx;
    // The amount the label shows.
    int coinReceive = 0;

    void DoCompleteAnim();
    void OnClickNext();
    void OnClickReplay();
    void OnClickHome();
    void OnClickX3Reward();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnX3RewardResult(ShowResult result);
    void ShowAmount();

    engine::Event<>::Token m_nextToken = 0;
    engine::Event<>::Token m_x3Token = 0;
    // Each showing pays the tripled part once.
    bool m_x3Granted = false;
};

}  // namespace game
