/*
 * Turns path lookups into calls on the resource store and sprites of the world passed in, without
 * caching here.
 */
#include "game/Manager/AssetManager.h"

#include "engine/core/World.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/store/Resources.h"

namespace game {

engine::PrefabHandle AssetManager::LoadResourcesByPath(engine::World& world, std::string_view path) {
    return world.resources().Find(path);
}

std::vector<engine::PrefabHandle> AssetManager::LoadResourcesAll(engine::World& world,
                                                                 std::string_view path) {
    return world.resources().LoadAll(path);
}

engine::Sprite AssetManager::GetSprite(engine::World& world, std::string_view assetName,
                                       std::string_view path) {
    // Without this early return an empty path would give a name with a leading slash, such as
    // "/coin".
    if (path.empty()) return world.sprites().Named(assetName);
    // For example, path "UI/Icons" and assetName "coin" give "UI/Icons/coin".
    std::string name(path);
    name += '/';
    name += assetName;
    return world.sprites().Named(name);
}

}  // namespace game
