/*
 * Registers CuttofMaskUI as a component with engine::Image as its base.
 */
#include "game/UI/CuttofMaskUI.h"

#include "engine/core/Registry.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(CuttofMaskUI) {
    type.Base<engine::Image>();
}

}  // namespace game
