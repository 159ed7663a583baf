#pragma once

#include "engine/core/Ref.h"
#include "game/Player/PlayerContext.h"

namespace game {

class PauseManager;
class PlaySceneManager;

// The play scene as its player reaches it: the level the loop loaded for this spawn, the loop's
// restart, the scene's pause menu, its tutorial and the cheat panel's god mode. Any of them may be
// gone; what is gone does nothing.
class PlaySceneContext final : public PlayerContext {
public:
    PlaySceneContext(PlaySceneManager* loop, LevelManagerNew* level, PauseManager* pause);

    LevelManagerNew* level() const override { return m_level.Get(); }
    PlayerTutorial* tutorial() const override;
    void Replay() override;
    void TogglePauseMenu() override;
    bool CheatModeEnabled() const override;

private:
    engine::Ref<PlaySceneManager> m_loop;
    engine::Ref<LevelManagerNew> m_level;
    engine::Ref<PauseManager> m_pause;
};

}  // namespace game
