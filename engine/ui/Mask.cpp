/*
 * Registers the mask component with its single setting as a field.
 */
#include "engine/ui/Mask.h"

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(Mask) {
    type.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace engine
