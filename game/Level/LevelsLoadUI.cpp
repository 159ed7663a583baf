#include "game/Level/LevelsLoadUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/store/ObjectPool.h"
#include "game/Level/LevelLoadItem.h"
#include "game/Utilities/PlayerPrefsManager.h"

namespace game {

void LevelsLoadUI::Start() {
    Clear();
    engine::Transform* container = listLevelContainer.Get();
    if (!container || !levelItemPrefab) {
        engine::Log::Error(
            "LevelsLoadUI on {}: needs listLevelContainer and levelItemPrefab to list the levels",
            gameObject()->Path());
        return;
    }
    const int reached = PlayerPrefsManager::LevelReached();
    for (int index = 0; index <= reached + 1; ++index) {
        engine::GameObject* entry = engine::ObjectPool::Spawn(levelItemPrefab, container);
        if (!entry) return;
        LevelLoadItem* item = entry->GetComponent<LevelLoadItem>();
        if (!item) {
            engine::Log::Error("{}: the level list entry has no LevelLoadItem", levelItemPrefab->file());
            engine::ObjectPool::Despawn(entry);
            return;
        }
        // Reused entries keep the list in order and are found by their index.
        entry->transform()->SetAsLastSibling();
        entry->name = "Level " + std::to_string(index);
        item->Setup(index, reached < index);
        listLevelItem.emplace_back(item);
    }
}

void LevelsLoadUI::Clear() {
    listLevelItem.clear();
    engine::Transform* container = listLevelContainer.Get();
    if (!container) return;
    engine::GameObject* holder = container->gameObject();
    for (std::size_t i = holder->childCount(); i-- > 0;) {
        engine::GameObject* child = holder->child(i);
        if (!child->IsDestroyed()) engine::ObjectPool::Despawn(child);
    }
}

TRICKSTEP_REGISTER_COMPONENT(LevelsLoadUI) {
    type.Field("listLevelContainer", &LevelsLoadUI::listLevelContainer)
        .Field("levelItemPrefab", &LevelsLoadUI::levelItemPrefab)
        .Field("listLevelItem", &LevelsLoadUI::listLevelItem);
}

}  // namespace game
