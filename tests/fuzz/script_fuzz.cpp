// Any bytes as a scenario script: loading checks every step, and a script that loads runs a few
// frames in a world, never crashing. A dump is checked but writes no file here.
#include <cstdint>
#include <string>

#include "app/AdsScriptSteps.h"
#include "app/ConsentScriptSteps.h"
#include "app/InputScriptSteps.h"
#include "app/PlayerScriptSteps.h"
#include "app/ScriptRunner.h"
#include "app/ScriptSteps.h"
#include "app/UserScriptSteps.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const auto text = fuzz::Text(data, size);
    if (!text) return 0;
    {
        InputSystem input;
        World world;
        world.AddSubsystem(&input);
        app::ScriptRunner runner;
        runner.Attach(world);
        app::AddStandardSteps(runner, world.services());
        app::AddConsentScriptSteps(runner);
        app::AddAdsScriptSteps(runner);
        app::AddInputScriptSteps(runner);
        app::AddUserScriptSteps(runner, world.services());
        app::AddPlayerScriptSteps(runner);
        runner.AddStep("dump", {[](const nlohmann::json& step) -> std::string {
                                    return step["dump"].is_string() ? "" : "expected a file name";
                                },
                                nullptr, nullptr});
        std::string error;
        if (runner.LoadText(std::string(*text), "Fuzz.json", error)) {
            for (int frame = 0; frame < 8 && runner.Tick() == app::ScriptRunner::Status::Running; ++frame)
                world.Frame(1.0 / 60);
        }
    }
    Log::Clear();
    return 0;
}
