/*
 * Forwards the player's requests to the play loop, the pause menu and the tutorial, looking each
 * reference up at the time of the call so that a vanished target turns the call into a no-op.
 */
#include "game/Manager/PlaySceneContext.h"

#include "game/Cheat/CHEAT.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Player/TutorialManager.h"
#include "game/UI/PauseManager.h"

namespace game {

PlaySceneContext::PlaySceneContext(PlaySceneManager* loop, LevelManagerNew* level, PauseManager* pause)
    : m_loop(loop), m_level(level), m_pause(pause) {}

PlayerTutorial* PlaySceneContext::tutorial() const {
    // The world is reached through the loop, so a lost loop also means no tutorial.
    const PlaySceneManager* loop = m_loop.Get();
    return loop ? TutorialManager::Instance(loop->world()) : nullptr;
}

void PlaySceneContext::Replay() {
    if (PlaySceneManager* loop = m_loop.Get()) loop->Replay();
}

void PlaySceneContext::TogglePauseMenu() {
    if (PauseManager* pause = m_pause.Get()) pause->TogglePauseMenu();
}

bool PlaySceneContext::CheatModeEnabled() const {
    const PlaySceneManager* loop = m_loop.Get();
    // Cheats count as off when the loop or the cheat panel is gone.
    if (!loop) return false;
    const CHEAT* cheat = CHEAT::Instance(loop->world());
    return cheat && cheat->isEnableCheatMode;
}

}  // namespace game
