/*
 * Registers four public fields of the group with the component registry, each under the same name
 * as its member.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Registry.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(CanvasGroup) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
