#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws one sprite at its transform, at the sprite's own world size around its pivot.
class SpriteRenderer : public Renderable {
public:
    Sprite sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    // Paints the sprite's shape in `color` alone (a silhouette, a hit flash).
    bool flatColor = false;

    // Materials by name: "FlatColor" (the silhouette shader) or "Default". An unknown name
    // logs an error and keeps the current one.
    void SetMaterial(const std::string& name);
    void SetSprite(const std::string& name);
    void SetAlpha(float alpha) { color.a = alpha; }

    void Draw(Renderer& renderer) override;
    bool WorldBounds(glm::vec2& min, glm::vec2& max) const override;
};

}  // namespace engine
