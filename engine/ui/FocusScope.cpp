/*
 * Registers the focus scope component and exposes its two references as named fields, nothing
 * more.
 */
#include "engine/ui/FocusScope.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(FocusScope) {
    type.Field("firstSelected", &FocusScope::firstSelected).Field("cancelButton", &FocusScope::cancelButton);
}

}  // namespace engine
