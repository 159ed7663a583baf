#include "game/Utilities/GameStatics.h"

namespace game {

engine::Routine GameStatics::DoSomeThing(float seconds, std::function<void()> callback) {
    co_await engine::WaitForSeconds(seconds);
    if (callback) callback();
}

}  // namespace game
