#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class World;
}

namespace game {

struct GameStatics {
    // Meant to say an animation is running in `world`; its toast will not close early while it
    // is set. Nothing sets it yet.
    static bool& IsAnimating(engine::World& world);
    static inline const std::string NOT_ENOUGH_GOLD_MSG = "You're so poor ! Not enough gold";
    static constexpr float GRAVITY_DEFAULT = 4.0f;
    static inline const std::string IS_GAME_RATED = "isGameRated";

    // A routine for the caller to start: waits `seconds` of game time, then calls back.
    static engine::Routine DoSomeThing(float seconds, std::function<void()> callback);
};

}  // namespace game
