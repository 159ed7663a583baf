#include "app/App.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AdsScriptSteps.h"
#include "app/ConsentScriptSteps.h"
#include "app/InputScriptSteps.h"
#include "app/PlayerScriptSteps.h"
#include "app/Presentation.h"
#include "app/ScriptRunner.h"
#include "app/ScriptSteps.h"
#include "app/UserScriptSteps.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/device/DataDir.h"
#include "engine/device/DataDirLock.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/consent/ConsentStore.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace app {
namespace {

std::atomic<bool> g_quitRequested{false};
std::atomic<bool> g_restartRequested{false};

extern "C" void OnQuitSignal(int) {
    g_quitRequested.store(true);
}

// Writes changed preferences at the end of every frame, after the scene switch.
class PrefsFlush final : public engine::Subsystem {
public:
    explicit PrefsFlush(engine::World& world) : m_world(world) {}
    void EndOfFrame() override { m_world.prefs().FlushIfDirty(); }

private:
    engine::World& m_world;
};

// The data folder of the run, if there is one, and whether this game may write it.
struct DataFolder {
    std::optional<std::filesystem::path> dir;
    std::unique_ptr<engine::DataDirLock> lock;
    bool writable() const { return dir && lock->state() != engine::DataDirLock::State::Taken; }
};

DataFolder OpenDataFolder(const Options& options, const engine::Clock& clock) {
    DataFolder folder;
    folder.dir = engine::DataDir::Resolve(options.dataDir);
    if (!folder.dir) return folder;
    folder.lock = std::make_unique<engine::DataDirLock>(*folder.dir, clock);
    switch (folder.lock->state()) {
        case engine::DataDirLock::State::Held:
            break;
        case engine::DataDirLock::State::Taken: {
            const std::string line =
                "Data folder: " + folder.dir->string() +
                " is in use by another running game; this one keeps its saves in memory only";
            engine::Log::Warning(line);
            // Said even with the log off: the player must know nothing of this run is kept.
            if (!options.log) std::cerr << "[warning] " << line << "\n";
            break;
        }
        case engine::DataDirLock::State::Unlockable:
            engine::Log::Warning("Data folder: {}; a second game on this folder would not be noticed",
                                 folder.lock->problem());
            break;
    }
    return folder;
}

int RunSession(const Options& options, engine::Services& services, const DataFolder& data,
               const std::string& firstScene, ScriptRunner& script, long& frames);

// Exit codes besides 0, 2 (bad input) and a script's 3: the game could not open its window or
// write the screenshot it was asked for.
constexpr int EXIT_OUTPUT_FAILED = 4;

int Fail(const std::string& message, int exitCode = 2) {
    std::cerr << "trickstep: " << message << "\n";
    return exitCode;
}

}  // namespace

void RequestQuit() {
    g_quitRequested.store(true);
}

int RunGame(const Options& options) {
    engine::Log::ForceOn(options.log);
    g_quitRequested.store(false);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    // Everything the run shares beyond one world (a restart makes a new world on it).
    engine::Services services(options.assetsDir.empty() ? engine::AssetPaths::Find()
                                                        : std::filesystem::path(options.assetsDir));
    if (!std::filesystem::is_directory(services.assets().root()))
        return Fail("no assets folder at " + services.assets().root().string() + " (use --assets DIR)");
    services.Get<engine::Device>().SetHeadless(options.headless);
    // In a window the person playing is the ad's viewer; scripted and headless runs simulate one.
    const bool personPlaying = !options.headless && options.script.empty();
    const std::string adsOptions = options.ads.empty() && personPlaying ? "viewer=user" : options.ads;
    if (std::string adsError; !adsOptions.empty() && !ApplyAdsOption(services, adsOptions, adsError))
        return Fail(adsError);

    engine::Clock& clock = services.Get<engine::Clock>();
    if (options.headless) clock.UseFrameTime(true);
    if (!options.clock.empty() && !clock.SetTo(options.clock))
        return Fail("--clock: expected a local time such as 2027-01-05T23:59:00, got '" + options.clock +
                    "'");
    if (options.seed) services.Get<engine::Random>().Seed(*options.seed);

    ScriptRunner script;
    AddStandardSteps(script, services);
    AddConsentScriptSteps(script);
    AddAdsScriptSteps(script);
    AddInputScriptSteps(script);
    AddUserScriptSteps(script, services);
    AddPlayerScriptSteps(script);
    script.AddStep("restart",
                   {[](const nlohmann::json& step) -> std::string {
                        return step["restart"] == true ? "" : "expected \"restart\": true";
                    },
                    [](const nlohmann::json&) { g_restartRequested.store(true); },
                    // Holds the script until the next run has begun.
                    [](const nlohmann::json&, std::string&) { return g_restartRequested.load(); }});
    if (!options.script.empty()) {
        std::string error;
        if (!script.Load(options.script, error)) return Fail(error);
    }
    const auto& buildList = services.Get<engine::BuildList>();
    const engine::BuildEntry* firstEntry = buildList.Find(0);
    const std::string first = options.scene.empty() ? (firstEntry ? firstEntry->name : "") : options.scene;
    if (!buildList.Find(first)) return Fail("--scene: no scene '" + first + "' in the build list");

    // Held for the whole run: a script's restart reopens the same folder.
    const DataFolder data = OpenDataFolder(options, services.Get<engine::Clock>());
    long frames = 0;
    int exitCode = 0;
    // A script's restart step ends the run the normal way and starts the game again on the same
    // data folder, as a player closing and reopening the app would.
    do {
        g_restartRequested.store(false);
        exitCode = RunSession(options, services, data, first, script, frames);
    } while (exitCode == 0 && g_restartRequested.load() && !g_quitRequested.load());
    return exitCode;
}

namespace {

int RunSession(const Options& options, engine::Services& services, const DataFolder& data,
               const std::string& firstScene, ScriptRunner& script, long& frames) {
    // Without a data folder the game still runs, on a store that lives in memory; beside another
    // running game it starts from what that one saved and keeps the rest in memory. Every session
    // reads the store again, as an app started anew would.
    if (data.writable()) {
        services.Get<engine::Device>().Open(*data.dir, services.Get<engine::Clock>());
        services.Get<engine::Analytics>().Open(*data.dir);
        services.Get<engine::consent::ConsentStore>().Open(*data.dir);
        services.Provide(
            std::make_unique<engine::PreferencesStore>(*data.dir, services.Get<engine::Clock>()));
    } else if (data.dir) {
        services.Provide(std::make_unique<engine::PreferencesStore>(
            *data.dir, services.Get<engine::Clock>(), engine::PreferencesStore::Access::ReadOnly));
    } else {
        services.Provide(std::make_unique<engine::PreferencesStore>());
    }

    int exitCode = 0;
    {
        Presentation presentation(options, services.Get<engine::Device>());
        if (!presentation.Open()) return Fail("cannot open the game window", EXIT_OUTPUT_FAILED);
        engine::World world(services);
        presentation.Attach(world);
        script.Attach(world);
        engine::SceneManager scenes(world);
        world.AddSubsystem(std::make_unique<PrefsFlush>(world));
        scenes.LoadSceneNow(firstScene);

        while (!g_quitRequested.load() && !presentation.closeRequested()) {
            if (presentation.appPaused()) {
                presentation.WaitWhilePaused();
                continue;
            }
            if (!options.script.empty()) {
                const auto status = script.Tick();
                if (status == ScriptRunner::Status::Failed) {
                    std::cerr << script.failure() << "\n";
                    exitCode = script.exitCode();
                    break;
                }
                if (status == ScriptRunner::Status::Finished) break;
                if (g_restartRequested.load()) break;
            }
            const double seconds = presentation.NextFrameSeconds();
            services.Get<engine::Clock>().Tick(seconds);
            ++frames;
            presentation.BeforeFrame(frames);
            world.Frame(seconds);
            if (!presentation.AfterFrame(frames)) exitCode = EXIT_OUTPUT_FAILED;
            if (options.frames && frames >= *options.frames) break;
        }

        world.ApplicationQuit();
        world.prefs().FlushIfDirty();
    }
    return exitCode;
}

}  // namespace

}  // namespace app
