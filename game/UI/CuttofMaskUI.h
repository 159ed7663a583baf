#pragma once

#include "engine/ui/Image.h"

namespace game {

// An image that shows only outside the mask it sits in: a frame or a fog with the mask's box cut
// out of it.
class CuttofMaskUI : public engine::Image {
public:
    bool DrawsOutsideMask() const override { return true; }
};

}  // namespace game
