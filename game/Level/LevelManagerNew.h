#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// The descriptor at the root of every level template: where the player starts and how the
// level's gravity differs. All values are level data.
class LevelManagerNew : public engine::Behaviour {
public:
    // Where the player is placed at each load and respawn.
    engine::Ref<engine::Transform> PlayerSpawnTransform;
    // Added to GameStatics::GRAVITY_DEFAULT to give the player's gravity scale here.
    float levelGravity = 0;
    // Jumps flip gravity in this level.
    bool isFliping = false;
    bool isFinished = false;
};

}  // namespace game
