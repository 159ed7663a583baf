/*
 * Keeps one flag per world and runs a callback after a game-time delay.
 */
#include "game/Utilities/GameStatics.h"

#include "engine/core/World.h"

namespace game {
namespace {

struct AnimatingFlag {
    bool value = false;
};

}  // namespace

bool& GameStatics::IsAnimating(engine::World& world) {
    return world.Local<AnimatingFlag>().value;
}

// Taking the callback by value keeps it alive in the coroutine frame across the wait.
engine::Routine GameStatics::DoSomeThing(float seconds, std::function<void()> callback) {
    co_await engine::WaitForSeconds(seconds);
    if (callback) callback();
}

}  // namespace game
