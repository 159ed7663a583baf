// Any bytes as a sprite recipe file: the atlas bakes the good recipes and leaves out the rest,
// never crashing, and every sprite it keeps lies inside its pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const auto json = fuzz::Json(data, size);
    if (!json) return 0;
    SpriteAtlas atlas;
    atlas.LoadDocuments({{"Sprites/Fuzz.json", *json}});
    if (atlas.pixels().size() != static_cast<std::size_t>(atlas.width()) * atlas.height()) std::abort();
    for (int id = 0; id < static_cast<int>(atlas.count()); ++id) {
        const SpriteInfo* info = atlas.Info(Sprite{&atlas, id});
        if (!info || info->x < 0 || info->y < 0 || info->width < 0 || info->height < 0 ||
            info->x + info->width > atlas.width() || info->y + info->height > atlas.height())
            std::abort();
    }
    Log::Clear();
    return 0;
}
