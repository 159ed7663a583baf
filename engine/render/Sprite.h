#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Registry.h"

namespace engine {

class SpriteAtlas;
struct SpriteInfo;

// A handle to one sprite of a baked atlas (the atlas of the run that named it). Cheap to copy;
// the empty handle draws nothing.
struct Sprite {
    const SpriteAtlas* atlas = nullptr;
    int id = -1;

    bool valid() const { return atlas && id >= 0; }
    explicit operator bool() const { return valid(); }
    bool operator==(const Sprite&) const = default;

    const SpriteInfo* info() const;
    const std::string& name() const;
    // Size in world units at the sprite's pixels-per-unit.
    glm::vec2 worldSize() const;
};

// Where a sprite lives in the atlas and how it is laid out.
struct SpriteInfo {
    std::string name;
    std::string sheet;                        // the recipe file it comes from, "Sprites/Pickups"
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the atlas
    float pixelsPerUnit = 64;
    glm::vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left, as world drawing expects
    // Nine-slice border in pixels (left, bottom, right, top); zero means the sprite stretches whole.
    glm::vec4 border{0.0f};
    bool opaque = false;  // every pixel fully opaque (drawn without blending); known once painted
};

// In data a sprite is its name ("CoinGold"); "" or null is no sprite.
template <>
struct FieldCodec<Sprite> {
    static bool Read(const nlohmann::json& value, Sprite& out, LoadContext& ctx);
};

}  // namespace engine
