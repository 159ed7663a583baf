#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/store/Prefab.h"

namespace engine {
class World;
}

namespace game {

// Loads templates and sprites by resource path from a world's resource store and atlas; it holds
// no state of its own.
class AssetManager {
public:
    // The template at `path`, or null (quietly: the caller reports a missing one its own way).
    static engine::PrefabHandle LoadResourcesByPath(engine::World& world, std::string_view path);
    // Every template directly under the folder `path`, in natural order.
    static std::vector<engine::PrefabHandle> LoadResourcesAll(engine::World& world, std::string_view path);
    // The sprite `assetName` when `path` is "", else "{path}/{assetName}".
    static engine::Sprite GetSprite(engine::World& world, std::string_view assetName, std::string_view path);
};

}  // namespace game
