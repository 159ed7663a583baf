#pragma once

#include "engine/core/Ref.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Player/PlayerContext.h"

namespace testing_support {

// A player context a test sets up field by field and reads back: the replays and pause toggles
// the player asked for.
struct FakePlayerContext : game::PlayerContext {
    engine::Ref<game::LevelManagerNew> levelDescriptor;
    game::PlayerTutorial* tutorialInstance = nullptr;
    bool cheatMode = false;
    int replays = 0;
    int pauseToggles = 0;

    game::LevelManagerNew* level() const override { return levelDescriptor.Get(); }
    void Replay() override { ++replays; }
    void TogglePauseMenu() override { ++pauseToggles; }
    bool CheatModeEnabled() const override { return cheatMode; }
    game::PlayerTutorial* tutorial() const override { return tutorialInstance; }
};

}  // namespace testing_support
