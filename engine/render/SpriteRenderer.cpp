/*
 * Connects a sprite handle and its drawing options to the renderer and the component registry.
 * Draw passes the handle, the transform's draw matrix and a style to the renderer, while
 * WorldBounds works out the box that the same matrix gives the sprite.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

void SpriteRenderer::SetSprite(const std::string& name) {
    // An unknown name leaves the empty handle here, unlike SetMaterial, which keeps the current
    // state.
    sprite = world().sprites().Named(name);
}

void SpriteRenderer::SetMaterial(const std::string& name) {
    if (name == "FlatColor") {
        flatColor = true;
    } else if (name == "Default") {
        flatColor = false;
    } else {
        Log::Error("SpriteRenderer on {}: no material named \"{}\" (FlatColor or Default)",
                   gameObject()->Path(), name);
    }
}

void SpriteRenderer::Draw(Renderer& renderer) {
    DrawStyle style;
    style.color = color;
    style.flipX = flipX;
    style.flipY = flipY;
    style.flat = flatColor;
    renderer.DrawSpriteWorld(sprite, transform()->drawMatrix(), style);
}

bool SpriteRenderer::WorldBounds(glm::vec2& min, glm::vec2& max) const {
    const SpriteInfo* info = sprite.info();
    // On false, `min` and `max` are left unwritten, so callers must check the result first.
    if (!info || color.a <= 0) return false;
    const float w = info->width / info->pixelsPerUnit, h = info->height / info->pixelsPerUnit;
    // The pivot becomes the local origin: 128 x 64 pixels at 64 per unit with pivot (0.5, 0.5)
    // spans (-1, -0.5) to (1, 0.5).
    const glm::vec2 lo(-info->pivot.x * w, -info->pivot.y * h);
    const glm::vec2 hi = lo + glm::vec2(w, h);
    const glm::mat4& m = transform()->drawMatrix();
    min = glm::vec2(1e30f);
    max = glm::vec2(-1e30f);
    // All four corners are needed, since under rotation any of them can be the outermost.
    for (const glm::vec2 corner : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const glm::vec2 p(m * glm::vec4(corner, 0.0f, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return true;
}

TRICKSTEP_REGISTER_COMPONENT(SpriteRenderer) {
    type.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("flatColor", &SpriteRenderer::flatColor)
        .Field("sortingLayer", &SpriteRenderer::sortingLayer)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Method("SetMaterial", &SpriteRenderer::SetMaterial)
        .Method("SetSprite", &SpriteRenderer::SetSprite)
        .Method("SetAlpha", &SpriteRenderer::SetAlpha);
}

}  // namespace engine
