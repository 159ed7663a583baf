/*
 * Logs each event, passes it to the analytics of the given world and turns an exception on the way
 * into an error line. The senders are static, so they need a world but no FirebaseManager
 * component in it.
 */
#include "game/Manager/FirebaseManager.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/sdk/Analytics.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(FirebaseManager) {
    type.Field("IsPersistence", &FirebaseManager::IsPersistence);
}

namespace {

void ReportFailure(const char* what) {
    engine::Log::Error("Push Event ERROR : {}", what);
}

}  // namespace

void FirebaseManager::PushEventByName(engine::World& world, std::string_view eventName) {
    try {
        engine::Log::Info("firebase: {}", eventName);
        world.analytics().LogEvent(eventName);
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        // Covers thrown values that do not derive from std::exception and so have no what() to
        // print.
        ReportFailure("unknown error");
    }
}

void FirebaseManager::PushEventClickUI(engine::World& world, std::string_view eventName,
                                       std::string_view _name) {
    try {
        engine::Log::Info("firebase: {} {}", eventName, _name);
        // The JSON object is built inside the try, so a failure while building it is logged too. A
        // _name of "Play" gives {"value_event": "Play"}.
        world.analytics().LogEvent(eventName, nlohmann::json{{"value_event", std::string(_name)}});
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("unknown error");
    }
}

}  // namespace game
