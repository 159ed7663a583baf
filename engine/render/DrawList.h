#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/Sprite.h"

namespace engine {

// Rectangles in output pixels: origin at the top-left of the output, y down.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectF&) const = default;
};
struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectI&) const = default;
};

// How a quad is painted.
struct DrawStyle {
    Color color = Color::White();  // multiplies the picture (a tint), or is the flat colour
    bool flipX = false;            // mirror the picture inside its quad
    bool flipY = false;
    bool flat = false;  // paint only the picture's shape, in `color` (silhouettes)
    bool operator==(const DrawStyle&) const = default;
};

// One call of a frame's drawing, with everything that decides its pixels: two frames whose
// lists are equal paint the same picture. Pictures are named by what makes their texels: a
// sprite by its atlas and the atlas's version, a texture by the texture itself, which the list
// keeps alive (so no later texture can take its address while a list still names it).
struct DrawCommand {
    enum class Kind : std::uint8_t { Begin, Clip, FillRect, FillQuad, Texture, Sprite, SlicedSprite };
    Kind kind = Kind::Begin;
    glm::mat3 transform{1.0f};
    RectF local;
    RectF source;     // Texture: texels
    DrawStyle style;  // Begin: the background's top colour; fills: the colour
    Color bottom;     // Begin: the background's bottom colour
    RectI rect;       // Begin: the output size; Clip: the clip
    Sprite sprite;
    std::uint64_t atlasVersion = 0;
    float borderScale = 1;
    std::shared_ptr<SDL_Texture> texture;
    int textureWidth = 0, textureHeight = 0;

    bool operator==(const DrawCommand&) const = default;
};

using DrawList = std::vector<DrawCommand>;

}  // namespace engine
