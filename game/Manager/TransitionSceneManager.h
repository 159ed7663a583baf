#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Animator;
class Mask;
}  // namespace engine

namespace game {

// The curtains that hide scene changes and level loads. The transition (animator2) shows while
// its object is active; the animation event at its end (TransitionCloseWhenFinish) hides it and
// reports the end. The close/open curtain (animator), started with the Q key, closes, waits
// delayTime and opens again; its clip events call FinishCloseAnim and FinishOpenAnim.
class TransitionSceneManager : public Singleton<TransitionSceneManager> {
public:
    static constexpr float MASK_GRAPHIC_SECONDS = 2.0f;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Animator> animator2;
    // The state animator2 plays.
    std::string nameAnimation2;
    std::string animCloseClipName = "TransitionCloseAnim";
    std::string triggerKeyToOpenAnim = "triggerOpenAnim";
    float delayTime = 0.3f;
    engine::Ref<engine::Mask> mask;
    // Called once when the running transition ends.
    std::function<void()> _onCompleteCb;

    // Stores `cb` in any case; shows the transition unless it is already showing.
    void StartTransition2(std::function<void()> cb);
    // The transition is showing.
    bool IsActivating() const;
    // Either curtain is moving or covers the screen.
    bool CurtainShows() const { return IsActivating() || m_closeOpenRunning; }
    void StartCloseAnim(std::function<void()> cb);
    void StartOpenAnim();
    void FinishCloseAnim();
    void FinishOpenAnim();

    // Ends the transition: hides animator2's object, then reports to the waiting callback.
    void EndTransition();

    void Awake() override;
    void Update() override;

private:
    std::function<void()> m_closeCb;
    bool m_closeOpenRunning = false;
};

}  // namespace game
