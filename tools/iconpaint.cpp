// iconpaint: writes the desktop icon, the character's idle sprite painted from the game's own
// recipes, as a PNG.
//
//   iconpaint ASSETS_DIR OUT.png
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"

namespace {

constexpr const char* ICON_SPRITE = "PlayerIdle0";

}  // namespace

// Loads the sprites into an atlas, copies the icon's rectangle out of it row by row and writes
// that as a PNG. Exits with 2 on a wrong argument count, and with 1 when the sprite is missing or
// the write fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR OUT.png\n", argv[0]);
        return 2;
    }
    engine::SpriteAtlas atlas;
    atlas.LoadFolder(std::filesystem::path(argv[1]) / "Sprites");
    const engine::SpriteInfo* info = atlas.Info(atlas.Find(ICON_SPRITE));
    if (!info) {
        std::fprintf(stderr, "iconpaint: no sprite %s in %s/Sprites\n", ICON_SPRITE, argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(info->width) * info->height * 4);
    for (int y = info->y; y < info->y + info->height; ++y) {
        for (int x = info->x; x < info->x + info->width; ++x) {
            // A row is as long as the whole atlas, not the sprite: in an atlas 256 wide, pixel (3,
            // 2) is at 2 * 256 + 3 = 515.
            const std::uint32_t argb = atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x];
            // Alpha sits in the top byte but goes out last: 0xFF102030 becomes the bytes 10 20 30
            // FF.
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                         static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
        }
    }
    return engine::PngWriter::Write(argv[2], rgba.data(), info->width, info->height) ? 0 : 1;
}
