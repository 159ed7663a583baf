/*
 * Runs the panel that follows a finished level. Each enabling collects the plain reward, re-arms
 * the bonus and schedules the Next button's growth, while DoCompleteAnim plays the effects and
 * writes the label. A click then leads either to the rewarded video, whose result comes back
 * through OnX3RewardResult, or to one of the exits, which deactivate the object. coinReceive
 * carries the amount from the reward calls to ShowAmount.
 */
#include "game/UI/LevelCompletePopup.h"

#include <string>

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/EVENT_TRACKING.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/HUDManager.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Utilities/Constants.h"

namespace game {
namespace {

constexpr float MENU_LOAD_DELAY = 0.5f;

}  // namespace

// The listeners capture this as a plain pointer. Their tokens are kept so that OnDestroy can
// remove them; a button that outlived the popup would otherwise call into a destroyed object.
void LevelCompletePopup::Start() {
    if (engine::Button* next = m_buttonNextLevel.Get())
        m_nextToken = next->clicked.Add([this] { OnClickNext(); });
    if (engine::Button* x3 = m_buttonX2Reward.Get())
        m_x3Token = x3->clicked.Add([this] { OnClickX3Reward(); });
}

void LevelCompletePopup::OnDestroy() {
    if (engine::Button* next = m_buttonNextLevel.Get()) next->clicked.Remove(m_nextToken);
    if (engine::Button* x3 = m_buttonX2Reward.Get()) x3->clicked.Remove(m_x3Token);
}

// The label is not written here but in DoCompleteAnim, which therefore has to run after enabling
// for the new amount to show.
void LevelCompletePopup::OnEnable() {
    m_x3Granted = false;
    if (m_buttonX2Reward) m_buttonX2Reward->interactable = true;
    if (PlaySceneManager* play = PlaySceneManager::Instance(world()))
        coinReceive = play->ReceiveReward(false);
    engine::Button* next = m_buttonNextLevel.Get();
    if (!next) return;
    // A second showing would find the button at full size from the first, so it is shrunk to
    // nothing each time.
    next->transform()->SetLocalScale(glm::vec3(0.0f));
    // Leaving the popup early does not cancel this: the button still grows in on the hidden panel.
    engine::DelayedCall(
        world(), NEXT_BUTTON_DELAY, [nextRef = engine::Ref<engine::Transform>(next->transform())] {
            // The button may be destroyed during the wait, so the reference is resolved only now.
            if (engine::Transform* t = nextRef.Get()) {
                // With a 2 second wait and 0.5 seconds of growth, the button is full size about
                // 2.5 seconds after the showing. OutBack overshoots 1 briefly before it settles.
                engine::DOScale(t, glm::vec3(1.0f), NEXT_BUTTON_GROW_SECONDS).SetEase(engine::Ease::OutBack);
            }
        });
}

void LevelCompletePopup::OnDisable() {
    if (completeCircleAnim) completeCircleAnim->SetActive(false);
}

void LevelCompletePopup::DoCompleteAnim() {
    if (confettiVfx) confettiVfx->Play();
    ShowAmount();
    if (engine::GameObject* ring = completeCircleAnim.Get()) {
        // Switching off first makes the ring go through a fresh enabling even if it was already
        // active.
        ring->SetActive(false);
        ring->SetActive(true);
    }
}

void LevelCompletePopup::ShowAmount() {
    if (!m_textRewardQuantity) return;
    m_textRewardQuantity->text = fmt::format("x{}", coinReceive);
}

void LevelCompletePopup::OnClickX3Reward() {
    // The video can outlast the popup, so the callback holds a reference it can test instead of a
    // plain pointer.
    AdsManager::Instance(world())->ShowRewardAd(
        [self = engine::Ref<LevelCompletePopup>(this)](ShowResult result) {
            if (LevelCompletePopup* popup = self.Get()) popup->OnX3RewardResult(result);
        });
}

// A video that did not finish changes nothing, so the button stays usable for another try.
void LevelCompletePopup::OnX3RewardResult(ShowResult result) {
    // A second report for the same showing would pay the bonus twice.
    if (result != ShowResult::Finished || m_x3Granted) return;
    m_x3Granted = true;
    if (m_buttonX2Reward) m_buttonX2Reward->interactable = false;
    // The label takes the amount ReceiveReward returns; no multiplication happens here.
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) coinReceive = play->ReceiveReward(true);
    ShowAmount();
    FirebaseManager::PushEventByName(world(), ToString(EVENT_TRACKING::ads_x3_complete_reward));
}

void LevelCompletePopup::OnClickNext() {
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->NextLevel();
    gameObject()->SetActive(false);
}

void LevelCompletePopup::OnClickReplay() {
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->Replay();
    gameObject()->SetActive(false);
}

void LevelCompletePopup::OnClickHome() {
    // The load is requested with a delay of 0.5, while this panel goes off at once.
    if (HUDManager* hud = HUDManager::Instance(world()))
        hud->LoadToSceneAsync(Constants::SCENE_MENU_NAME, MENU_LOAD_DELAY);
    gameObject()->SetActive(false);
}

TRICKSTEP_REGISTER_COMPONENT(LevelCompletePopup) {
    type.Field("m_buttonNextLevel", &LevelCompletePopup::m_buttonNextLevel)
        .Field("m_buttonX2Reward", &LevelCompletePopup::m_buttonX2Reward)
        .Field("m_textRewardQuantity", &LevelCompletePopup::m_textRewardQuantity)
        .Field("completeCircleAnim", &LevelCompletePopup::completeCircleAnim)
        .Field("confettiVfx", &LevelCompletePopup::confettiVfx)
        .Field("coinReceive", &LevelCompletePopup::coinReceive)
        .Method("DoCompleteAnim", &LevelCompletePopup::DoCompleteAnim)
        .Method("OnClickNext", &LevelCompletePopup::OnClickNext)
        .Method("OnClickReplay", &LevelCompletePopup::OnClickReplay)
        .Method("OnClickHome", &LevelCompletePopup::OnClickHome)
        .Method("OnClickX3Reward", &LevelCompletePopup::OnClickX3Reward);
}

}  // namespace game
