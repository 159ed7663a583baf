#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

// Clips the children to this object's box on screen, for drawing and for the pointer. The
// object's own graphic is drawn only with showMaskGraphic.
class Mask final : public UIBehaviour {
public:
    bool showMaskGraphic = true;

    UIRole role() const override { return UIRole::Mask; }
};

}  // namespace engine
