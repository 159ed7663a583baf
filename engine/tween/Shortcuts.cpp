/*
 * Builds tweens for common properties by wrapping a getter and a setter around the target and
 * handing them to the To overload for the value's type. For a transform nothing is read here: the
 * manager calls the getter when the tween starts, so a delay set on the returned handle also
 * postpones reading the start value. The colour fade differs, as it calls its getter at once to
 * build the end colour.
 */
#include "engine/tween/Shortcuts.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace engine {

// Each tween runs on the manager of its target's world. The lambdas hold only the transform
// pointer: the manager never calls them once the transform is destroyed, and one pointer fits
// std::function's inline storage. A null target gives an inert handle.

Tween DOMove(Transform* t, glm::vec3 end, float duration) {
    if (!t) return {};
    return Tweens::Of(t->world())
        .To(
            t, [t] { return t->position(); }, [t](const glm::vec3& v) { t->SetPosition(v); }, end, duration);
}

Tween DOLocalMove(Transform* t, glm::vec3 end, float duration) {
    if (!t) return {};
    return Tweens::Of(t->world())
        .To(
            t, [t] { return t->localPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); }, end,
            duration);
}

Tween DOScale(Transform* t, glm::vec3 end, float duration) {
    if (!t) return {};
    return Tweens::Of(t->world())
        .To(
            t, [t] { return t->localScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, end,
            duration);
}

// One factor goes to x, y and z, so 2 ends at (2, 2, 2). The null check is left to the overload it
// calls.
Tween DOScale(Transform* t, float end, float duration) {
    return DOScale(t, glm::vec3(end), duration);
}

Tween DORotate(Transform* t, glm::vec3 endDegrees, float duration) {
    if (!t) return {};
    return Tweens::Of(t->world())
        .To(
            t, [t] { return t->eulerAngles(); }, [t](const glm::vec3& v) { t->SetEulerAngles(v); },
            endDegrees, duration);
}

Tween DOLocalRotate(Transform* t, glm::vec3 endDegrees, float duration) {
    if (!t) return {};
    return Tweens::Of(t->world())
        .To(
            t, [t] { return t->localEulerAngles(); }, [t](const glm::vec3& v) { t->SetLocalEulerAngles(v); },
            endDegrees, duration);
}

Tween DOFade(Component* target, std::function<Color()> getter, std::function<void(const Color&)> setter,
             float endAlpha, float duration) {
    if (!target) return {};
    // Red, green and blue of the end colour are taken now, before the getter is moved away, while
    // the start colour is read when the tween starts. A channel changed in between is tweened back
    // to the value seen here.
    const Color end = getter ? getter().WithAlpha(endAlpha) : Color::White().WithAlpha(endAlpha);
    return Tweens::Of(target->world()).To(target, std::move(getter), std::move(setter), end, duration);
}

Tween DOFade(Component* target, std::function<float()> getter, std::function<void(const float&)> setter,
             float endAlpha, float duration) {
    if (!target) return {};
    return Tweens::Of(target->world()).To(target, std::move(getter), std::move(setter), endAlpha, duration);
}

}  // namespace engine
