/*
 * Draws a sprite or a flat rectangle in the box of the object's RectTransform. Draw first shrinks
 * the box to the sprite's aspect if asked, then sets a clip for a partial fill, and last picks the
 * flat, sliced or plain drawing call. The box stays in the object's own space until the renderer
 * applies the transform; only the fill clip is worked out in screen pixels here.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Draw(Renderer& renderer, const Color& drawColor) {
    const RectTransform* rect = rectTransform();
    if (!rect) return;
    RectF box = rect->localRect();
    const glm::mat3& toScreen = rect->localToScreen();

    if (preserveAspect && sprite) {
        if (const SpriteInfo* info = sprite.info(); info && info->width > 0 && info->height > 0) {
            const float aspect = static_cast<float>(info->width) / static_cast<float>(info->height);
            // A box wider than the sprite loses width, otherwise height, and the rest is split
            // evenly: a square sprite in a 200 by 100 box becomes 100 wide and moves 50 to the
            // right.
            if (box.w / box.h > aspect) {
                const float w = box.h * aspect;
                box.x += (box.w - w) * 0.5f;
                box.w = w;
            } else {
                const float h = box.w / aspect;
                box.y += (box.h - h) * 0.5f;
                box.h = h;
            }
        }
    }

    // A fill is a clip over the part that shows, so sprites are cut, not squeezed.
    bool clipped = false;
    if (type == Type::Filled && fillAmount < 1.0f) {
        const float amount = std::max(fillAmount, 0.0f);
        // Leaves before PushClip, so no clip is left behind for the graphics drawn next.
        if (amount <= 0.0f) return;
        RectF part = box;
        if (fillMethod == FillMethod::Horizontal) {
            part.w = box.w * amount;
            // Origin 1 keeps the far edge fixed: a quarter of a 200 wide box is 50 wide and starts
            // 150 in.
            if (fillOrigin == 1) part.x = box.x + box.w - part.w;
        } else {
            part.h = box.h * amount;
            if (fillOrigin == 1) part.y = box.y + box.h - part.h;
        }
        // The transform can flip an axis, so the corners are sorted with min and max. Rounding
        // outwards to whole pixels keeps pixels that the part covers only in places.
        const glm::vec3 a = toScreen * glm::vec3(part.x, part.y, 1.0f);
        const glm::vec3 b = toScreen * glm::vec3(part.x + part.w, part.y + part.h, 1.0f);
        const float x0 = std::floor(std::min(a.x, b.x)), y0 = std::floor(std::min(a.y, b.y));
        const float x1 = std::ceil(std::max(a.x, b.x)), y1 = std::ceil(std::max(a.y, b.y));
        renderer.PushClip({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                           static_cast<int>(y1 - y0)});
        clipped = true;
    }

    // Own space is y up; the picture's top-left goes to the box's top-left.
    const RectF quad{box.x, box.y + box.h, box.w, -box.h};
    DrawStyle style;
    style.color = drawColor;
    if (!sprite) {
        // Without a sprite, aspect and slicing have no effect, but a partial fill still cuts the
        // rectangle.
        renderer.FillQuad(toScreen, quad, drawColor);
    } else if (type == Type::Sliced) {
        // A multiplier of zero or less counts as 1, which avoids a division by zero; 2 passes a
        // scale of 0.5.
        const float multiplier = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
        renderer.DrawSpriteSliced(sprite, toScreen, quad, style, 1.0f / multiplier);
    } else {
        renderer.DrawSprite(sprite, toScreen, quad, style);
    }
    // Must match the PushClip above, which only a partial fill makes.
    if (clipped) renderer.PopClip();
}

using ImageType = Image::Type;
TRICKSTEP_REGISTER_ENUM(ImageType, {{"Simple", Image::Type::Simple},
                                    {"Sliced", Image::Type::Sliced},
                                    {"Filled", Image::Type::Filled}});
using ImageFillMethod = Image::FillMethod;
TRICKSTEP_REGISTER_ENUM(ImageFillMethod, {{"Horizontal", Image::FillMethod::Horizontal},
                                          {"Vertical", Image::FillMethod::Vertical}});

// The type member is registered under the name "imageType", so data has to use that name.
TRICKSTEP_REGISTER_COMPONENT(Image) {
    type.Field("sprite", &Image::sprite)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

}  // namespace engine
