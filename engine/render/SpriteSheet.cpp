/*
 * Resolves sprites by name within one recipe sheet: decoding stores the atlas and the sheet's
 * name, and a lookup searches the whole atlas, then turns down a hit that belongs to another
 * sheet.
 */
#include "engine/render/SpriteSheet.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

Sprite SpriteSheet::Find(std::string_view sprite) const {
    const Sprite found = atlas ? atlas->Find(sprite) : Sprite{};
    // The atlas is asked by sprite name alone, so a sprite recorded under a different sheet counts
    // as a miss and is logged like one.
    if (const SpriteInfo* info = found.info(); info && info->sheet == name) return found;
    Log::Error("{}: no sprite named \"{}\"", name.empty() ? std::string("Sprites") : name, sprite);
    return Sprite{};
}

bool FieldCodec<SpriteSheet>::Read(const nlohmann::json& value, SpriteSheet& out, LoadContext& ctx) {
    // Cleared before any check, so a failed read leaves no sheet rather than the previous one.
    out = SpriteSheet{};
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return true;
    if (!value.is_string()) {
        ctx.Error("expected a sprite sheet such as \"Sprites/Pickups\"");
        return false;
    }
    if (!ctx.services()) {
        ctx.Error("sprite sheets cannot be named here");
        return false;
    }
    SpriteAtlas& atlas = ctx.services()->Get<SpriteAtlas>();
    const std::string& name = value.get_ref<const std::string&>();
    if (!atlas.HasSheet(name)) {
        ctx.Error("no sprite sheet " + name + " (assets/" + name + ".json)");
        return false;
    }
    out.atlas = &atlas;
    out.name = name;
    return true;
}

}  // namespace engine
