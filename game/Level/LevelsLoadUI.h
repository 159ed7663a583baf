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
// the last one locked, taken from the object pool under the container.
class LevelsLoadUI : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> listLevelContainer;
    // The entry template; its root carries a LevelLoadItem.
    engine::PrefabHandle levelItemPrefab;
    std::vector<engine::Ref<LevelLoadItem>> listLevelItem;

    void Start() override;

private:
    void Clear();
};

}  // namespace game
