/*
 * Points the camera at the player or puts it back to a fixed view, changing follow target, size
 * and position together.
 */
#include "game/Camera/CameraFollower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/Player/PlayerMovement.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(CameraFollower) {
    type.Field("vCam", &CameraFollower::vCam)
        .Field("player", &CameraFollower::player)
        .Field("isFollowPlayer", &CameraFollower::isFollowPlayer)
        .Field("orthorSizeFollow", &CameraFollower::orthorSizeFollow)
        .Field("defaultOrthorSizeFollow", &CameraFollower::defaultOrthorSizeFollow)
        .Field("defaultCamPosition", &CameraFollower::defaultCamPosition)
        .Method("FollowPlayerWhenComplete", &CameraFollower::FollowPlayerWhenComplete);
}

// References set in the data win; only empty ones are looked up. Following starts here only when
// the flag, camera and player are all present, and the camera's size is left as it is.
void CameraFollower::Awake() {
    if (!vCam) vCam = GetComponent<engine::Camera>();
    if (!player) {
        // The camera's own object rarely carries the movement: then the scene's player is meant.
        PlayerMovement* movement = GetComponent<PlayerMovement>();
        if (!movement) movement = world().FindObjectOfType<PlayerMovement>();
        if (movement) player = movement->transform();
    }
    if (isFollowPlayer && vCam && player) vCam->Follow(player.Get());
}

void CameraFollower::FollowPlayerWhenComplete(bool isFollow) {
    engine::Camera* cam = vCam.Get();
    if (!cam) return;
    if (isFollow) {
        cam->Follow(player.Get());
        cam->orthographicSize = orthorSizeFollow;
        return;
    }
    // Following ends before the position is set, so the camera no longer has a target pulling it
    // off the fixed view.
    cam->Follow(nullptr);
    cam->orthographicSize = defaultOrthorSizeFollow;
    cam->transform()->SetPosition(defaultCamPosition);
}

}  // namespace game
