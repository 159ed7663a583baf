#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/StepTrap.h"
#include "game/Trap/TriggerTrapWork.h"

namespace engine {
class Rigidbody2D;
}

namespace game {

// A piece that travels through a chain of steps, each started by its own trigger area after the
// step's delay, growing or shrinking to the scale of the step's marker on the way. Only the
// armed step's area is on; after the last step the piece rests and no longer kills.
//
// The piece's body is usually on this object; the trigger areas and markers must not be its
// children, since the piece carries and scales what hangs under it.
class MoveTrap : public StepTrap {
public:
    std::vector<TriggerTrapWork> listTriggerTrapWork;
    engine::Ref<engine::Rigidbody2D> trapObjectRigidBody;
    // The next step to run.
    int triggerWorkIndex = 0;

    void SetupTrap() override;
    void OnPlayerTouchTrigger() override;

    void OnEnable() override;

protected:
    const std::vector<TriggerTrapWork>& steps() const override { return listTriggerTrapWork; }

private:
    // Runs the step at triggerWorkIndex; a second entry during a delay may find none left.
    void StartStep();
    engine::Routine IEMove(glm::vec3 from, glm::vec3 to, glm::vec3 initialScale, glm::vec3 finalScale,
                           float moveTime);
};

}  // namespace game
