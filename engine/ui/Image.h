#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite from the atlas stretched over the box, or a flat rectangle of `color` without one.
// Sliced images keep the sprite's nine-slice corners at their pixel size (divided by
// pixelsPerUnitMultiplier); filled images show only `fillAmount` of the box, from the left
// (fillOrigin 0) or right (1) for horizontal fills, the bottom (0) or top (1) for vertical ones.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    // Fits the sprite inside the box at its own aspect instead of stretching it.
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;

    void Draw(Renderer& renderer, const Color& drawColor) override;
};

}  // namespace engine
