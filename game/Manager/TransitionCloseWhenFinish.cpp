/*
 * Ends the transition from its animated object, handing over to the manager when there is one so
 * that the waiting callback runs.
 */
#include "game/Manager/TransitionCloseWhenFinish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/Manager/TransitionSceneManager.h"

namespace game {

void TransitionCloseWhenFinish::FinishTransitionAnim() {
    if (TransitionSceneManager* manager = TransitionSceneManager::Instance(world())) {
        manager->EndTransition();
        // A curtain that is not the registered manager's still goes away.
        if (gameObject()->activeSelf()) gameObject()->SetActive(false);
        return;
    }
    // With no manager there is no callback to report to, so hiding the object is all that remains.
    gameObject()->SetActive(false);
}

TRICKSTEP_REGISTER_COMPONENT(TransitionCloseWhenFinish) {
    type.Method("FinishTransitionAnim", &TransitionCloseWhenFinish::FinishTransitionAnim);
}

}  // namespace game
