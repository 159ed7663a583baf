#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/tween/Tween.h"

namespace engine {

class Component;
class Transform;

// Ready-made tweens on the manager of their target's world. The transform ones target the transform,
// so Tweens::Kill(transform) stops them. Angles interpolate literally (0 to 360 is a full turn).

Tween DOMove(Transform* transform, glm::vec3 end, float duration);  // world position
Tween DOLocalMove(Transform* transform, glm::vec3 end, float duration);
Tween DOScale(Transform* transform, glm::vec3 end, float duration);  // local scale
Tween DOScale(Transform* transform, float end, float duration);
Tween DORotate(Transform* transform, glm::vec3 endDegrees, float duration);  // world Euler angles
Tween DOLocalRotate(Transform* transform, glm::vec3 endDegrees, float duration);

// The alpha of a colour behind getter/setter (a sprite, an image, a text): the colour keeps its
// other channels as they are when the tween is made.
Tween DOFade(Component* target, std::function<Color()> getter, std::function<void(const Color&)> setter,
             float endAlpha, float duration);
// A plain alpha value (a canvas group).
Tween DOFade(Component* target, std::function<float()> getter, std::function<void(const float&)> setter,
             float endAlpha, float duration);

}  // namespace engine
