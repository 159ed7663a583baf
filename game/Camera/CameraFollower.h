#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Camera;
}

namespace game {

// Switches the play camera between the fixed wide view of a level and a close view that follows
// the player (once the level is completed).
class CameraFollower : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> vCam;
    // Looked up at creation when empty: the player's movement, on this object or in the scene.
    engine::Ref<engine::Transform> player;
    bool isFollowPlayer = false;
    float orthorSizeFollow = 7.0f;
    float defaultOrthorSizeFollow = 14.0f;
    glm::vec3 defaultCamPosition{10.5f, 4.0f, -10.0f};

    // true: follow the player at orthorSizeFollow; false: the wide view.
    void FollowPlayerWhenComplete(bool isFollow);

    void Awake() override;
};

}  // namespace game
