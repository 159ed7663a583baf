#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

// One entry of the menu's level list, next to its button: a tap on an unlocked entry plays that
// level index.
class LevelLoadItem : public engine::Behaviour {
public:
    static constexpr float LOAD_DELAY = 0.5f;

    engine::Ref<engine::Text> _levelIndexText;
    int _levelIndex = 0;
    bool _levelIsLocked = false;
    engine::Ref<engine::GameObject> _lockGroup;

    void Setup(int levelIndex, bool isLocked);
    void OnClick();
};

}  // namespace game
