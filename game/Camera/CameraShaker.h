#pragma once

#include "engine/core/Ref.h"
#include "game/Utilities/SceneSingleton.h"

namespace engine {
class Camera;
struct CameraNoise;
}  // namespace engine

namespace game {

// Shakes the play camera through its noise stage for a time of game seconds; a new shake
// replaces a running one.
class CameraShaker : public SceneSingleton<CameraShaker> {
public:
    // Taken from this object at creation when empty.
    engine::Ref<engine::Camera> vCam;
    // Seconds of shaking left.
    float shakeTime = 0;

    void ShakeCamera(float intensity, float time);

    void Awake() override;
    void Update() override;

private:
    engine::CameraNoise* Noise() const;
};

}  // namespace game
