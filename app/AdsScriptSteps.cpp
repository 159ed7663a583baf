/*
 * Lets the command line and a scenario script change the same simulated ad networks, and reports
 * their state to a dump. Both paths end in the AdSimulation held by the services, not by a world,
 * so a world made later on the same services finds the same object. The step's callbacks ask the
 * runner for its world at each call, because a restart attaches a new one.
 */
#include "app/AdsScriptSteps.h"

#include "app/ScriptSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdRuntime.h"
#include "engine/sdk/ads/AdSettings.h"

namespace app {

using nlohmann::json;
namespace ads = engine::ads;

namespace {

json NetworkJson(const ads::NetworkSettings& network) {
    return {{"fill", network.fillRate},
            {"latency", network.latency},
            {"show", network.showFails ? "fail" : "ok"}};
}

ads::AdSimulation& SimulationOf(engine::World& world) {
    return world.services().Get<ads::AdSimulation>();
}

json AdsState(engine::World& world) {
    const ads::AdSettings& settings = SimulationOf(world).settings();
    json state = {{"admob", NetworkJson(settings.admob)},
                  {"vireo", NetworkJson(settings.vireo)},
                  {"init_latency", settings.initLatency},
                  {"duration", settings.duration},
                  {"viewer", ads::AdSimulation::ViewerName(settings.viewer)}};
    // Runtime, overlay and root may each be absent; "showing" is then null rather than left out,
    // so a dump has the key either way.
    const ads::AdRuntime* runtime = world.FindSubsystem<ads::AdRuntime>();
    const ads::AdOverlay* overlay = runtime ? runtime->overlay() : nullptr;
    state["showing"] = overlay && overlay->root() ? json(overlay->root()->Path()) : json(nullptr);
    return state;
}

}  // namespace

bool ApplyAdsOption(engine::Services& services, const std::string& options, std::string& error) {
    std::string problem;
    // The caller's error is written only on failure, with the option name put before the
    // simulation's message.
    if (services.Get<ads::AdSimulation>().ApplyOptions(options, problem)) return true;
    error = "--ads: " + problem;
    return false;
}

void AddAdsScriptSteps(ScriptRunner& runner) {
    runner.AddStep("ads",
                   {[](const json& step) -> std::string {
                        const json& options = step["ads"];
                        if (!options.is_string())
                            return "expected settings such as \"fill=never,viewer=skip\"";
                        // Whether options apply does not depend on the settings they change.
                        ads::AdSettings trial;
                        std::string error;
                        // Applying to a scratch object leaves the live settings alone when the
                        // options are bad, and needs no attached world.
                        if (!ads::AdSimulation::ApplyOptions(options.get<std::string>(), trial, error))
                            return error;
                        return {};
                    },
                    [&runner](const json& step) {
                        std::string error;
                        // The error is dropped here, since the check above has to accept this same
                        // string first.
                        SimulationOf(runner.world()).ApplyOptions(step["ads"].get<std::string>(), error);
                    },
                    nullptr});
    runner.AddDumpSection("ads", [&runner] { return AdsState(runner.world()); });
}

}  // namespace app
