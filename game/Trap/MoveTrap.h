#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Trap/SpringCue.h"
#include "game/Trap/TrapBase.h"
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
class MoveTrap : public TrapBase {
public:
    std::vector<TriggerTrapWork> listTriggerTrapWork;
    engine::Ref<engine::Rigidbody2D> trapObjectRigidBody;
    bool enableDeadTouch = false;
    // The next step to run.
    int triggerWorkIndex = 0;
    // When a step starts moving.
    SpringCue springCue;

    void TouchToPlayer() override {}
    void SetupTrap() override;
    void OnPlayerTouchTrigger() override;

    bool CheckSteps(std::string& error);

    void OnEnable() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    // Runs the step at triggerWorkIndex; a second entry during a delay may find none left.
    void StartStep();
    void ArmStep(int index);
    engine::Routine IEMove(glm::vec3 from, glm::vec3 to, glm::vec3 initialScale, glm::vec3 finalScale,
                           float moveTime);
    bool HasStep(int index) const;
};

}  // namespace game
