/*
 * Registers the four names and turns a direction into its unit vector, which the trampoline scales
 * by its force and also uses to test validity.
 */
#include "game/Objects/TrampolineDirection.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_ENUM(TrampolineDirection, {{"up", TrampolineDirection::up},
                                              {"down", TrampolineDirection::down},
                                              {"right", TrampolineDirection::right},
                                              {"left", TrampolineDirection::left}});

std::optional<glm::vec2> TrampolineImpulseDirection(TrampolineDirection direction) {
    switch (direction) {
        case TrampolineDirection::up:
            return glm::vec2(0.0f, 1.0f);
        case TrampolineDirection::down:
            return glm::vec2(0.0f, -1.0f);
        case TrampolineDirection::right:
            return glm::vec2(1.0f, 0.0f);
        case TrampolineDirection::left:
            return glm::vec2(-1.0f, 0.0f);
    }
    // Reached when the stored number matches no case, such as 4, which an enum with a fixed
    // underlying type can still hold.
    return std::nullopt;
}

}  // namespace game
