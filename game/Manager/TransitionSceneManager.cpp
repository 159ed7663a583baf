/*
 * Drives two independent curtains, each with its own stored callback. StartTransition2 activates
 * the first and EndTransition hides it. The second passes through StartCloseAnim, FinishCloseAnim,
 * StartOpenAnim and FinishOpenAnim, where the clip events and a short delay carry it from step to
 * step. Each callback is taken out of its field before it is called, so it runs once and may start
 * the next transition itself.
 */
#include "game/Manager/TransitionSceneManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Mask.h"

namespace game {

void TransitionSceneManager::Awake() {
    Singleton<TransitionSceneManager>::Awake();
    // The base Awake can leave this object destroyed; the mask and its timer are then not touched.
    if (gameObject()->IsDestroyed()) return;
    // The mask graphic covers the first moments of the scene, then the curtain alone shows.
    if (mask) {
        mask->showMaskGraphic = true;
        // The timer captures a Ref to the mask and not this, so it does nothing if the mask is
        // gone after two seconds.
        engine::DelayedCall(world(), MASK_GRAPHIC_SECONDS, [maskRef = mask] {
            if (engine::Mask* m = maskRef.Get()) m->showMaskGraphic = false;
        });
    }
}

void TransitionSceneManager::Update() {
    if (engine::Input(world()).GetKeyDown(engine::Key::Q)) StartCloseAnim(nullptr);
}

void TransitionSceneManager::StartTransition2(std::function<void()> cb) {
    _onCompleteCb = std::move(cb);
    engine::Animator* curtain = animator2.Get();
    // A curtain already up is not restarted: it plays on to its end, which then calls the newest
    // callback.
    if (!curtain || curtain->gameObject()->activeSelf()) return;
    curtain->gameObject()->SetActive(true);
    curtain->Play(nameAnimation2);
}

bool TransitionSceneManager::IsActivating() const {
    const engine::Animator* curtain = animator2.Get();
    return curtain && curtain->gameObject()->activeSelf();
}

void TransitionSceneManager::EndTransition() {
    // Hidden before the callback runs; otherwise a StartTransition2 made from it would find the
    // curtain active and not play.
    if (engine::Animator* curtain = animator2.Get()) curtain->gameObject()->SetActive(false);
    // The callback belongs to the transition that just ended: a later one starts without it.
    std::function<void()> done = std::exchange(_onCompleteCb, nullptr);
    if (done) done();
}

void TransitionSceneManager::StartCloseAnim(std::function<void()> cb) {
    m_closeCb = std::move(cb);
    if (mask) mask->showMaskGraphic = false;
    if (!animator) return;
    animator->Play(animCloseClipName);
    // Only a curtain that plays reaches the event that ends it.
    m_closeOpenRunning = animator->IsInState(animCloseClipName);
}

void TransitionSceneManager::FinishCloseAnim() {
    // The screen stays covered for delayTime, and the Ref guards against the manager going away
    // meanwhile.
    engine::DelayedCall(world(), delayTime, [self = engine::Ref<TransitionSceneManager>(this)] {
        if (TransitionSceneManager* manager = self.Get()) manager->StartOpenAnim();
    });
}

void TransitionSceneManager::StartOpenAnim() {
    if (animator) animator->SetTrigger(triggerKeyToOpenAnim);
}

void TransitionSceneManager::FinishOpenAnim() {
    // Cleared first, so the callback no longer sees this curtain as running.
    m_closeOpenRunning = false;
    std::function<void()> done = std::exchange(m_closeCb, nullptr);
    if (done) done();
}

TRICKSTEP_REGISTER_COMPONENT(TransitionSceneManager) {
    type.Field("IsPersistence", &TransitionSceneManager::IsPersistence)
        .Field("animator", &TransitionSceneManager::animator)
        .Field("animator2", &TransitionSceneManager::animator2)
        .Field("nameAnimation2", &TransitionSceneManager::nameAnimation2)
        .Field("animCloseClipName", &TransitionSceneManager::animCloseClipName)
        .Field("triggerKeyToOpenAnim", &TransitionSceneManager::triggerKeyToOpenAnim)
        .Field("delayTime", &TransitionSceneManager::delayTime)
        .Field("mask", &TransitionSceneManager::mask)
        .Method("StartOpenAnim", &TransitionSceneManager::StartOpenAnim)
        .Method("FinishCloseAnim", &TransitionSceneManager::FinishCloseAnim)
        .Method("FinishOpenAnim", &TransitionSceneManager::FinishOpenAnim);
}

}  // namespace game
