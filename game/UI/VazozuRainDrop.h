#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace game {

// One drop of the menu rain: a random depth sets its size, speed and opacity, so far drops are
// small, slow and faint. It falls along its own downward axis and goes back to the object pool
// when its fall time is over.
class VazozuRainDrop : public engine::Behaviour {
public:
    static constexpr float MIN_DEPTH = 1.0001f;
    static constexpr float MAX_DEPTH = 6.0f;

    engine::Ref<engine::RectTransform> rectTransform;
    // The drawn picture, a child of the drop.
    engine::Ref<engine::Image> image;
    float zDistance = 1.0f;
    float rollingSpeed = 1.0f;
    float vazozuScale = 1.0f;
    // Canvas units a second at depth 1.
    float fallingSpeed = 1.0f;
    float randomFallingSpeed = 1.0f;
    bool isDirectFall = true;

    // A new random depth and turn; the drop then falls `distance` canvas units before it goes.
    void SetRandomProperties(float distance);
    // Back to the pool after `delay` seconds of game time.
    void DisableSelf(float delay);
    void SetFallDirection(bool directFall) { isDirectFall = directFall; }

    void Update() override;

private:
    float m_lifeLeft = 0.0f;
};

}  // namespace game
