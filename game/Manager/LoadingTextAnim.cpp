/*
 * Rewrites a label as "Loading" plus a run of dots, with a countdown in Update deciding when the
 * next dot count is due.
 */
#include "game/Manager/LoadingTextAnim.h"

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace game {

void LoadingTextAnim::Start() {
    timer = interval;
    Refresh();
}

void LoadingTextAnim::Update() {
    timer -= world().time().deltaTime();
    if (timer > 0) return;
    // With maxDots at 3 the count runs 1, 2, 3 and then back to 1, because 3 + 1 exceeds the
    // limit; the wrap goes to 1 and not to 0, so a dot remains.
    dotCount = dotCount + 1 > maxDots ? 1 : dotCount + 1;
    Refresh();
    timer = interval;
}

void LoadingTextAnim::Refresh() {
    if (!loadingText) return;
    std::string& text = loadingText->text;
    text.assign("Loading");
    if (dotCount > 0) text.append(static_cast<std::size_t>(dotCount), '.');
}

TRICKSTEP_REGISTER_COMPONENT(LoadingTextAnim) {
    type.Field("loadingText", &LoadingTextAnim::loadingText)
        .Field("interval", &LoadingTextAnim::interval)
        .Field("maxDots", &LoadingTextAnim::maxDots)
        .Field("timer", &LoadingTextAnim::timer)
        .Field("dotCount", &LoadingTextAnim::dotCount);
}

}  // namespace game
