#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/store/Prefab.h"

namespace engine {
class RectTransform;
}

namespace game {

// Rain behind a menu: while enabled it drops one VazozuRainDrop every rainTimeInterver seconds of
// game time (one a frame at 0) from just above the top of rainFrame, at a random x across it, each
// a random template of listRainObject taken from the object pool. A drop falls 1.5 frame heights
// straight down, or 3 on a slant, before it goes back to the pool. The pool is filled before the
// first drop, so a steady rain allocates nothing.
class VazozuRain : public engine::Behaviour {
public:
    static constexpr float START_ABOVE_TOP = 1.1f;
    static constexpr float STRAIGHT_FALL_HEIGHTS = 1.5f;
    static constexpr float SLANTED_FALL_HEIGHTS = 3.0f;
    // Drops of each template made before the first falls, so the pool never grows while it rains.
    static constexpr int MAX_PREWARMED_DROPS = 200;

    engine::Ref<engine::RectTransform> rainFrame;
    std::vector<engine::PrefabHandle> listRainObject;
    float rainTimeInterver = 0.0f;
    bool isDirectFall = true;
    bool isRaining = true;

    void OnEnable() override;
    void Update() override;

private:
    void SpawnDrop();
    // Makes as many drops of each template as can fall at once (up to MAX_PREWARMED_DROPS) and
    // hands them back to the pool.
    void Prewarm(float fallDistance);

    // Game time left before the next drop.
    float m_nextDropIn = 0.0f;
    bool m_prewarmed = false;
};

}  // namespace game
