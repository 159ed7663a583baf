#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/StepTrap.h"
#include "game/Trap/TriggerTrapWork.h"

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace game {

// A wall or block that jumps to a new place each time one of its trigger areas is entered: no
// delays, no scaling, and the next step is armed the moment a move ends. Its ZuderPlatform
// parts kill while it is deadly.
class WallTrap : public StepTrap {
public:
    std::vector<TriggerTrapWork> listTriggerObstacles;
    // The moving wall: each move starts from where it stands. Expected to be the object of `rb`.
    engine::Ref<engine::GameObject> zuderObject;
    engine::Ref<engine::Rigidbody2D> rb;
    // The next step to run.
    int triggerIndex = 0;

    // Never implemented: the set-up runs when the trap is enabled instead.
    void SetupTrap() override;
    void OnPlayerTouchTrigger() override;

    void OnEnable() override;

protected:
    const std::vector<TriggerTrapWork>& steps() const override { return listTriggerObstacles; }

private:
    engine::Routine IEMove(glm::vec3 from, glm::vec3 to, float duration);
};

}  // namespace game
