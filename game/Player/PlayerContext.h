#pragma once

namespace game {

class LevelManagerNew;
class PlayerTutorial;

// The level the player plays and the scene around it, as the player reaches them. The level loop
// hands the player a new one at every spawn and the player keeps it until the next. Without one
// (a test level) the player is on an ordinary level with no pause menu, tutorial or cheats, and a
// death restarts nothing; each operation here answers the same way until overridden.
class PlayerContext {
public:
    virtual ~PlayerContext() = default;
    // The loaded level's descriptor (its spawn point and gravity-flip flag); null between levels.
    virtual LevelManagerNew* level() const { return nullptr; }
    // Loads the level again; a death asks for it a second later.
    virtual void Replay() {}
    // The Pause action.
    virtual void TogglePauseMenu() {}
    // The cheat panel's god mode: no death at all.
    virtual bool CheatModeEnabled() const { return false; }
    // The first-level tutorial when there is one.
    virtual PlayerTutorial* tutorial() const { return nullptr; }
};

}  // namespace game
