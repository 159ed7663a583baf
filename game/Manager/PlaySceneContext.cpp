#include "game/Manager/PlaySceneContext.h"

#include "game/Level/LevelManagerNew.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/UI/PauseManager.h"

namespace game {

PlaySceneContext::PlaySceneContext(PlaySceneManager* loop, LevelManagerNew* level, PauseManager* pause)
    : m_loop(loop), m_level(level), m_pause(pause) {}

void PlaySceneContext::Replay() {
    if (PlaySceneManager* loop = m_loop.Get()) loop->Replay();
}

void PlaySceneContext::TogglePauseMenu() {
    if (PauseManager* pause = m_pause.Get()) pause->TogglePauseMenu();
}

}  // namespace game
