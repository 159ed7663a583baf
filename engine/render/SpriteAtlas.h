#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Sprite.h"
#include "engine/render/SpritePainter.h"

namespace engine {

// Every sprite of the game, painted from recipes on the CPU and packed into one atlas picture
// (flat-colour drawing uses a white copy of it, made by the renderer). Loading lays the sprites
// out; their pixels are painted when first asked for, so a run that draws nothing never paints.
// Baking needs no renderer; renderers upload the pixels when they first draw, and again whenever
// `version` moves.
//
// A recipe file is { "sprites": [ { "name", "size": [w, h], "pixelsPerUnit" (64), "pivot"
// ([0.5, 0.5], from the bottom-left), "border" ([l, b, r, t] nine-slice pixels), "extends"
// (paint another sprite's shapes first), "shapes": [...] } ], "variants": [ { "suffix": "_Red",
// "prefix": "Player", "colors": { "#3DDC97": "#EF476F" } } ] }; shapes are SpritePainter's.
// A variant repaints the file's sprites whose names start with the prefix, with colours swapped,
// as "<name><suffix>".
//
// A service: the atlas of the run's assets folder, baked from its Sprites folder on first use.
class LoadContext;
class Services;

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    explicit SpriteAtlas(Services& services);

    // Bakes the assets folder's Sprites once (the first lookup does it on demand).
    void EnsureLoaded();
    // Replaces the atlas with every *.json recipe file of `folder` (in file-name order).
    // Bad recipes give one error line each and are left out.
    void LoadFolder(const std::filesystem::path& folder);
    // Replaces the atlas with the sprites of these documents (file name, contents).
    void LoadDocuments(const std::vector<std::pair<std::string, nlohmann::json>>& documents);
    void Clear();

    // The sprite called `name`, or the empty handle.
    Sprite Find(std::string_view name);
    // The same, with one error line when there is none.
    Sprite Named(std::string_view name);
    // Some sprite comes from the recipe file `sheet` ("Sprites/Pickups").
    bool HasSheet(std::string_view sheet);
    const SpriteInfo* Info(Sprite sprite) const;
    std::size_t count() const { return m_sprites.size(); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // 0xAARRGGBB per pixel, rows from the top (SDL_PIXELFORMAT_ARGB8888); painted on the first call.
    const std::vector<std::uint32_t>& pixels() const;
    // A pixel of the atlas turned white, alpha kept: tinted, such pixels paint silhouettes.
    static constexpr std::uint32_t Flat(std::uint32_t argb) {
        return argb ? (argb & 0xFF000000u) | 0x00FFFFFFu : 0;
    }
    // Changes whenever the pixels or the layout do; no two atlases share one.
    std::uint64_t version() const { return m_version; }

    static constexpr int PADDING = 2;
    static constexpr int MAX_SPRITE_SIZE = 1024;

private:
    struct Baked {
        SpriteInfo info;
        std::vector<PaintOp> ops;
        std::vector<std::uint32_t> argb;  // the painted picture, 0xAARRGGBB
    };
    void AddDocument(const std::string& file, const nlohmann::json& document,
                     std::map<std::string, nlohmann::json, std::less<>>& recipes, std::vector<Baked>& baked);
    bool AddRecipe(const nlohmann::json& recipe, LoadContext& ctx,
                   std::map<std::string, nlohmann::json, std::less<>>& recipes, std::vector<Baked>& baked);
    // Places the sprites in the picture: their cells, the picture's size, the lookups.
    void Pack(std::vector<Baked>& baked);
    // Paints the laid-out sprites into the picture and notes which are opaque.
    void Paint() const;

    const Services* m_services = nullptr;  // null: only what LoadFolder/LoadDocuments bring
    // Painting on demand fills the picture and the sprites' opaque flags of a const atlas.
    mutable std::vector<SpriteInfo> m_sprites;
    std::map<std::string, int, std::less<>> m_byName;
    mutable std::vector<std::uint32_t> m_pixels;
    mutable std::vector<Baked> m_unpainted;  // laid out, not painted yet
    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_version = 0;
    bool m_loaded = false;
};

}  // namespace engine
