/*
 * Fills the menu's level list. Start empties the container, reads the highest level reached from
 * the preferences and spawns one pooled entry per level. Entries that Clear hands back can come
 * out of the pool again in the same Start, so position, name and lock state are set anew on each.
 */
#include "game/Level/LevelsLoadUI.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/ObjectPool.h"
#include "game/Level/LevelLoadItem.h"
#include "game/Utilities/Constants.h"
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
    const int reached = PlayerPrefsManager::LevelReached(world().prefs());
    // In 64 bits: the entry after the largest int does not exist.
    const std::int64_t last =
        std::min<std::int64_t>(std::int64_t{reached} + 1, std::numeric_limits<int>::max());
    // With reached at 4 the range is 0 to 5 and entry 5 is locked. With reached at 5000, last is
    // 5001 and first is 5001 + 1 - 1000 = 4002, which makes exactly 1000 entries.
    const std::int64_t first = std::max<std::int64_t>(0, last + 1 - MAX_ENTRIES);
    if (first > 0) {
        engine::Log::Warning("Level list: \"{}\" is {}; listing only levels {} to {}",
                             Constants::PREF_LEVEL_REACHED, reached, first, last);
    }
    for (std::int64_t next = first; next <= last; ++next) {
        const int index = static_cast<int>(next);
        engine::GameObject* entry = world().pool().Spawn(levelItemPrefab, container);
        if (!entry) return;
        LevelLoadItem* item = entry->GetComponent<LevelLoadItem>();
        if (!item) {
            engine::Log::Error("{}: the level list entry has no LevelLoadItem", levelItemPrefab->file());
            // All entries come from the same template, so the rest would fail too; this one goes
            // back and the list ends.
            world().pool().Despawn(entry);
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
    // Walks from the last child down, so a despawn that takes a child out of the holder does not
    // shift the indices still to visit. An empty holder skips the loop.
    for (std::size_t i = holder->childCount(); i-- > 0;) {
        engine::GameObject* child = holder->child(i);
        if (!child->IsDestroyed()) world().pool().Despawn(child);
    }
}

TRICKSTEP_REGISTER_COMPONENT(LevelsLoadUI) {
    type.Field("listLevelContainer", &LevelsLoadUI::listLevelContainer)
        .Field("levelItemPrefab", &LevelsLoadUI::levelItemPrefab)
        .Field("listLevelItem", &LevelsLoadUI::listLevelItem);
}

}  // namespace game
