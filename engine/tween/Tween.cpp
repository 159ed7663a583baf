/*
 * Implements the handle's calls by looking up its record in the manager each time and editing it
 * in place. Setters go through Change, which skips the edit when no live record matches, and they
 * return the same handle so that calls can be chained. Ending a tween is left to the manager.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace engine {

template <typename Edit>
Tween Tween::Change(Edit&& edit) const {
    if (Tweens* tweens = owner()) {
        if (Tweens::Record* r = tweens->Find(*this)) edit(*r);
    }
    return *this;
}

bool Tween::IsActive() const {
    const Tweens* tweens = owner();
    const Tweens::Record* r = tweens ? tweens->Find(*this) : nullptr;
    // A target can go before the manager's next pass ends the record, so finding the record is not
    // enough.
    return r && !tweens->TargetGone(*r);
}

Tween Tween::SetEase(Ease ease) const {
    return Change([&](auto& r) { r.ease = ease; });
}

Tween Tween::SetEase(std::string_view name) const {
    if (const auto ease = EaseFromName(name)) return SetEase(*ease);
    Log::Error("Unknown ease \"{}\"; the tween keeps its ease", name);
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    return Change([&](auto& r) {
        // Negative counts all become -1 and 0 becomes 1, so -5 loops forever and 0 plays once.
        r.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r.loopType = type;
    });
}

Tween Tween::SetDelay(float seconds) const {
    return Change([&](auto& r) {
        // Step has already used up the delay of a started tween, so a change would come too late.
        if (!r.started) r.delay = seconds > 0 ? seconds : 0;
    });
}

Tween Tween::SetUpdate(bool realtime) const {
    return Change([&](auto& r) { r.realtime = realtime; });
}

Tween Tween::SetTarget(Object* target) const {
    return Change([&](auto& r) {
        // The flag tells a tween without a target from one whose target is gone, since the
        // reference is empty in both.
        r.hasTarget = target != nullptr;
        r.targetKey = target;
        r.target = target;
    });
}

Tween Tween::OnStart(std::function<void()> callback) const {
    return Change([&](auto& r) { r.onStart = std::move(callback); });
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
    return Change([&](auto& r) { r.onUpdate = std::move(callback); });
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    return Change([&](auto& r) { r.onComplete = std::move(callback); });
}

void Tween::Kill(bool complete) const {
    if (Tweens* tweens = owner()) tweens->Kill(*this, complete);
}

}  // namespace engine
