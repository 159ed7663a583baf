#pragma once

#include "engine/core/Component.h"

namespace game {

// Sits on the transition's animated object; the event at the end of its animation calls
// FinishTransitionAnim, which hides the object and tells the TransitionSceneManager.
class TransitionCloseWhenFinish : public engine::Behaviour {
public:
    void FinishTransitionAnim();
};

}  // namespace game
