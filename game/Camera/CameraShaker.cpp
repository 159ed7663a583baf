/*
 * Raises the camera's noise amplitude for a countdown in game time, then returns it to zero.
 */
#include "game/Camera/CameraShaker.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(CameraShaker) {
    type.Field("persistent", &CameraShaker::persistent)
        .Field("vCam", &CameraShaker::vCam)
        .Field("shakeTime", &CameraShaker::shakeTime);
}

void CameraShaker::Awake() {
    SceneSingleton<CameraShaker>::Awake();
    // The base Awake can leave this object destroyed, in which case no camera is looked up.
    if (gameObject()->IsDestroyed()) return;
    if (!vCam) vCam = GetComponent<engine::Camera>();
}

engine::CameraNoise* CameraShaker::Noise() const {
    engine::Camera* cam = vCam.Get();
    return cam ? &cam->noise : nullptr;
}

void CameraShaker::ShakeCamera(float intensity, float time) {
    if (engine::CameraNoise* noise = Noise()) noise->amplitudeGain = intensity;
    shakeTime = time;
}

void CameraShaker::Update() {
    if (shakeTime <= 0) return;
    shakeTime -= world().time().deltaTime();
    // With 0.5 seconds and 0.2-second frames the timer goes 0.3, 0.1, -0.1, so the third update
    // clears the noise.
    if (shakeTime > 0) return;
    if (engine::CameraNoise* noise = Noise()) noise->amplitudeGain = 0;
}

}  // namespace game
