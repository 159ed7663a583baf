#pragma once

#include <string_view>

#include "game/Manager/EVENT_TRACKING.h"
#include "game/Utilities/Singleton.h"

namespace game {

// Sends play events to the analytics SDK of the world's run. Both operations are static and never
// let an analytics failure reach the caller: any error is written to the debug log and the game
// goes on.
class FirebaseManager : public Singleton<FirebaseManager> {
public:
    // One event without parameters.
    static void PushEventByName(engine::World& world, std::string_view eventName);
    // One event with the single text parameter "value_event" = _name.
    static void PushEventClickUI(engine::World& world, std::string_view eventName, std::string_view _name);
};

}  // namespace game
