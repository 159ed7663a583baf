#include "game/Manager/AssetManager.h"

#include "engine/store/Resources.h"

namespace game {

AssetManager& AssetManager::Instance() {
    static AssetManager instance;
    return instance;
}

engine::PrefabHandle AssetManager::LoadResourcesByPath(std::string_view path) const {
    return engine::Resources::Find(path);
}

std::vector<engine::PrefabHandle> AssetManager::LoadResourcesAll(std::string_view path) const {
    return engine::Resources::LoadAll(path);
}

engine::Sprite AssetManager::GetSprite(std::string_view assetName, std::string_view path) const {
    if (path.empty()) return engine::Sprite::Find(assetName);
    std::string name(path);
    name += '/';
    name += assetName;
    return engine::Sprite::Find(name);
}

}  // namespace game
