#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/Level/LevelName.h"

namespace engine {
class Button;
}

namespace game {

// A level button of the older system: usable unless its level is locked, and loads the level's
// scene when tapped.
class LevelLoader : public engine::Behaviour {
public:
    static inline const std::string LOCKED_MSG = "Can't play this level till you unlock it!";

    // The button on this object when left empty.
    engine::Ref<engine::Button> levelBtn;
    LevelName levelName = LevelName::None;

    void RefreshLevelStatus();
    void onLevelBtnClick();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<>::Token m_clickToken = 0;
};

}  // namespace game
