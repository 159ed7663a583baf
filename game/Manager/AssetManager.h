#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/store/Prefab.h"

namespace game {

// Loads templates and sprites by resource path. A plain object made on first use; it holds no
// state of its own (the resource store caches).
class AssetManager {
public:
    static AssetManager& Instance();

    // The template at `path`, or null (quietly: the caller reports a missing one its own way).
    engine::PrefabHandle LoadResourcesByPath(std::string_view path) const;
    // Every template directly under the folder `path`, in natural order.
    std::vector<engine::PrefabHandle> LoadResourcesAll(std::string_view path) const;
    // The sprite `assetName` when `path` is "", else "{path}/{assetName}".
    engine::Sprite GetSprite(std::string_view assetName, std::string_view path) const;
};

}  // namespace game
