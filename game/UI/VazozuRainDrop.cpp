/*
 * Gives a pooled raindrop its random look and moves it until its time is up. SetRandomProperties
 * derives speed, size, opacity and lifetime from one random depth, then Update spends that
 * lifetime and returns the drop to the pool. The fall direction must be set beforehand, because
 * the turn is chosen from it.
 */
#include "game/UI/VazozuRainDrop.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/store/ObjectPool.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

void VazozuRainDrop::SetRandomProperties(float distance) {
    engine::Random& random = world().random();
    zDistance = random.Range(MIN_DEPTH, MAX_DEPTH);
    const int angle = random.Range(-180, 180);
    // A straight drop turns only its picture. Its own rotation is reset, since a reused drop may
    // still be slanted and Update falls along that rotation.
    if (isDirectFall) {
        if (engine::Image* picture = image.Get())
            picture->transform()->SetLocalEulerAngles({0.0f, 0.0f, static_cast<float>(angle)});
        transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    } else {
        // Integer halving toward zero, so the slant runs between -90 and 89 degrees.
        transform()->SetLocalEulerAngles({0.0f, 0.0f, static_cast<float>(angle / 2)});
    }
    glm::vec3 local = transform()->localPosition();
    transform()->SetLocalPosition({local.x, local.y, 0.0f});
    // At depth 2 a drop falls at half fallingSpeed, measures 50 times vazozuScale and has an
    // opacity of 0.75.
    randomFallingSpeed = fallingSpeed / zDistance;
    const float size = vazozuScale * (10.0f / (zDistance / 10.0f));
    if (engine::Image* picture = image.Get()) {
        if (engine::RectTransform* box = engine::RectTransform::Of(*picture->gameObject()))
            box->SetSize({size, size});
        picture->color = engine::Color(1.0f, 1.0f, 1.0f, (1.0f / zDistance) * 0.5f + 0.5f);
    }
    // Time is distance over speed, so 1200 units at 300 a second last 4 seconds. A speed of zero
    // or less gives no lifetime, and the next Update removes the drop.
    DisableSelf(randomFallingSpeed > 0.0f ? distance / randomFallingSpeed : 0.0f);
}

void VazozuRainDrop::DisableSelf(float delay) {
    m_lifeLeft = delay;
}

void VazozuRainDrop::Update() {
    const float dt = world().time().deltaTime();
    if (engine::RectTransform* box = rectTransform.Get()) {
        // An angle of 0 gives (0, -1), straight down; 45 degrees gives about (0.71, -0.71), down
        // and to the right.
        const float radians = glm::radians(transform()->localEulerAngles().z);
        // The drop's own downward axis: straight down unless the drop itself is turned.
        const glm::vec2 down{std::sin(radians), -std::cos(radians)};
        box->anchoredPosition += down * (randomFallingSpeed * dt);
    }
    m_lifeLeft -= dt;
    if (m_lifeLeft <= 0.0f) world().pool().Despawn(gameObject());
}

TRICKSTEP_REGISTER_COMPONENT(VazozuRainDrop) {
    type.Field("rectTransform", &VazozuRainDrop::rectTransform)
        .Field("image", &VazozuRainDrop::image)
        .Field("zDistance", &VazozuRainDrop::zDistance)
        .Field("rollingSpeed", &VazozuRainDrop::rollingSpeed)
        .Field("vazozuScale", &VazozuRainDrop::vazozuScale)
        .Field("fallingSpeed", &VazozuRainDrop::fallingSpeed)
        .Field("randomFallingSpeed", &VazozuRainDrop::randomFallingSpeed)
        .Field("isDirectFall", &VazozuRainDrop::isDirectFall);
}

}  // namespace game
