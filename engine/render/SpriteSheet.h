#pragma once

#include <string>
#include <string_view>

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteAtlas;

// The sprites of one recipe file as one atlas the data can name: "Sprites/Pickups" holds what
// assets/Sprites/Pickups.json paints (its colour variants too), in the atlas of the run that named
// it. Sprites are still found by name, but only among that file's.
struct SpriteSheet {
    SpriteAtlas* atlas = nullptr;
    std::string name;  // empty: no sheet

    explicit operator bool() const { return atlas && !name.empty(); }
    // The sprite called `sprite` in this sheet, or the empty handle and one error line.
    Sprite Find(std::string_view sprite) const;
};

// In data a sheet is its recipe file without the extension: "Sprites/Pickups"; "" or null is none.
template <>
struct FieldCodec<SpriteSheet> {
    static bool Read(const nlohmann::json& value, SpriteSheet& out, LoadContext& ctx);
};

}  // namespace engine
