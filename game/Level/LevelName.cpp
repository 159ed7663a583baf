/*
 * Turns a LevelName into its text and registers the same seven name and value pairs with the
 * engine's enum registry. The switch and the table are separate lists, so a new level has to be
 * added to both with the same spelling.
 */
#include "game/Level/LevelName.h"

#include "engine/core/Registry.h"

namespace game {

std::string ToString(LevelName level) {
    switch (level) {
        case LevelName::None:
            return "None";
        case LevelName::Level1:
            return "Level1";
        case LevelName::Level2:
            return "Level2";
        case LevelName::Level3:
            return "Level3";
        case LevelName::Level4:
            return "Level4";
        case LevelName::Level5:
            return "Level5";
        case LevelName::Level6:
            return "Level6";
    }
    // Reached only by a value outside the enum, such as a cast 7, which then reads as None.
    return "None";
}

TRICKSTEP_REGISTER_ENUM(LevelName, {{"None", LevelName::None},
                                    {"Level1", LevelName::Level1},
                                    {"Level2", LevelName::Level2},
                                    {"Level3", LevelName::Level3},
                                    {"Level4", LevelName::Level4},
                                    {"Level5", LevelName::Level5},
                                    {"Level6", LevelName::Level6}});

}  // namespace game
