#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

// Fades and locks a whole branch of the UI: children inherit the product of the alphas and the
// "and" of the switches of every group above them, up to a group that ignores its parents.
class CanvasGroup final : public UIBehaviour {
public:
    float alpha = 1.0f;
    // False makes every selectable below refuse clicks, presses and selection.
    bool interactable = true;
    // False lets the pointer pass through this branch to whatever lies below it.
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    UIRole role() const override { return UIRole::CanvasGroup; }
};

}  // namespace engine
