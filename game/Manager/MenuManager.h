#pragma once

#include <string>

#include "game/Utilities/Singleton.h"

namespace game {

// The menu scene's start: shows the HUD's left panel, counts the level templates into
// "TOTAL_LEVEL" and counts the visit in "COUNT_TIME_INGAME".
class MenuManager : public Singleton<MenuManager> {
public:
    static inline const std::string TOTAL_LEVEL_MSG = "=== Total Level : ";

    // "TOTAL_LEVEL" as read back after the count was written.
    int TotalLevel = 0;

    void Start() override;
};

}  // namespace game
