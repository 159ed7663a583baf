/*
 * Registers the four level states and the level manager's spawn point, gravity and two flags under
 * text names.
 */
#include "game/Level/LevelManagerNew.h"

#include "engine/core/Registry.h"
#include "game/Level/LevelState.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(LevelState, {{"Ready", LevelState::Ready},
                                     {"Playing", LevelState::Playing},
                                     {"Failed", LevelState::Failed},
                                     {"Complete", LevelState::Complete}});

// The names are plain strings, so renaming a member in the class does not change the name it is
// registered under.
TRICKSTEP_REGISTER_COMPONENT(LevelManagerNew) {
    type.Field("PlayerSpawnTransform", &LevelManagerNew::PlayerSpawnTransform)
        .Field("levelGravity", &LevelManagerNew::levelGravity)
        .Field("isFliping", &LevelManagerNew::isFliping)
        .Field("isFinished", &LevelManagerNew::isFinished);
}

}  // namespace game
