#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/store/Prefab.h"

namespace engine {
class Transform;
}

namespace game {

class LevelLoadItem;

// The menu's level list, built when the panel starts: entries 0 to one past "LEVEL_REACHED",
// the last one locked, taken from the object pool under the container. A stored value past what
// a list can hold (a hand-edited file) lists only the last MAX_ENTRIES levels up to it.
class LevelsLoadUI : public engine::Behaviour {
public:
    static constexpr int MAX_ENTRIES = 1000;

    engine::Ref<engine::Transform> listLevelContainer;
    // The entry template; its root carries a LevelLoadItem.
    engine::PrefabHandle levelItemPrefab;
    std::vector<engine::Ref<LevelLoadItem>> listLevelItem;

    void Start() override;

private:
    void Clear();
};

}  // namespace game
