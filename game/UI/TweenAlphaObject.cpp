/*
 * Fades a canvas group back and forth without end, starting from the opacity it has when the
 * component starts.
 */
#include "game/UI/TweenAlphaObject.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

void TweenAlphaObject::Start() {
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    if (!group) {
        engine::Log::Warning("TweenAlphaObject on {}: no CanvasGroup to pulse", gameObject()->Path());
        return;
    }
    // Yoyo plays every second loop backwards, so from 1.0 the opacity reaches 0.5 after 2 seconds
    // and 1.0 again after 4.
    engine::DOFade(
        group, [group] { return group->alpha; }, [group](const float& alpha) { group->alpha = alpha; },
        PULSE_ALPHA, PULSE_SECONDS)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

TRICKSTEP_REGISTER_COMPONENT(TweenAlphaObject) {}

}  // namespace game
