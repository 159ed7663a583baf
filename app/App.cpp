#include "app/App.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/ScriptRunner.h"
#include "app/ScriptSteps.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Device.h"
#include "engine/platform/Random.h"
#include "engine/store/AssetPaths.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace app {
namespace {

std::atomic<bool> g_quitRequested{false};

extern "C" void OnQuitSignal(int) { g_quitRequested.store(true); }

constexpr double HEADLESS_FRAME_SECONDS = 1.0 / 60.0;

// Writes changed preferences at the end of every frame, after the scene switch.
class PrefsFlush final : public engine::Subsystem {
public:
    void EndOfFrame() override { engine::PlayerPrefs::Current().FlushIfDirty(); }
};

// Real time between frames, sleeping to hold the frame cap instead of spinning.
class FramePacer {
public:
    double Next() {
        using Clock = std::chrono::steady_clock;
        const int fps = engine::Device::TargetFrameRate();
        if (fps > 0 && !engine::Device::VSync()) {
            const auto target = m_last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < target) std::this_thread::sleep_until(target);
        }
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

int Fail(const std::string& message) {
    std::cerr << "trickstep: " << message << "\n";
    return 2;
}

}  // namespace

void RequestQuit() { g_quitRequested.store(true); }

int RunGame(const Options& options) {
    engine::Log::ForceOn(options.log);
    g_quitRequested.store(false);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    engine::Device::SetHeadless(options.headless);
    if (!options.assetsDir.empty()) engine::AssetPaths::SetRoot(options.assetsDir);
    if (!std::filesystem::is_directory(engine::AssetPaths::Root()))
        return Fail("no assets folder at " + engine::AssetPaths::Root().string() + " (use --assets DIR)");
    if (!options.ads.empty()) return Fail("--ads: the ad simulation is not available yet");

    if (options.headless) engine::Clock::UseFrameTime(true);
    if (!options.clock.empty() && !engine::Clock::SetTo(options.clock))
        return Fail("--clock: expected a local time such as 2027-01-05T23:59:00, got '" + options.clock + "'");
    if (options.seed) engine::Random::Seed(*options.seed);

    // Without a data folder the game still runs, on a store that lives in memory.
    std::unique_ptr<engine::PreferencesStore> prefs;
    if (auto dataDir = engine::DataDir::Resolve(options.dataDir)) {
        engine::Device::Open(*dataDir);
        prefs = std::make_unique<engine::PreferencesStore>(*dataDir);
    } else {
        prefs = std::make_unique<engine::PreferencesStore>();
    }
    engine::PlayerPrefs::Use(prefs.get());

    int exitCode = 0;
    {
        engine::World world;
        engine::SceneManager scenes(world);
        PrefsFlush prefsFlush;
        world.AddSubsystem(&prefsFlush);

        ScriptRunner script;
        AddStandardSteps(script);
        if (!options.script.empty()) {
            std::string error;
            if (!script.Load(options.script, error)) return Fail(error);
        }

        const std::string first = options.scene.empty() ? scenes.SceneNameAt(0) : options.scene;
        if (!engine::SceneManager::Exists(first)) return Fail("--scene: no scene '" + first + "' in the build list");
        scenes.LoadSceneNow(first);

        FramePacer pacer;
        long frames = 0;
        while (!g_quitRequested.load()) {
            if (!options.script.empty()) {
                const auto status = script.Tick();
                if (status == ScriptRunner::Status::Failed) {
                    std::cerr << script.failure() << "\n";
                    exitCode = script.exitCode();
                    break;
                }
                if (status == ScriptRunner::Status::Finished) break;
            }
            const double seconds = options.headless ? HEADLESS_FRAME_SECONDS : pacer.Next();
            engine::Clock::Tick(seconds);
            world.Frame(seconds);
            ++frames;
            if (options.frames && frames >= *options.frames) break;
        }

        world.ApplicationQuit();
        engine::PlayerPrefs::Current().FlushIfDirty();
        world.RemoveSubsystem(&prefsFlush);
    }
    engine::PlayerPrefs::Use(nullptr);
    return exitCode;
}

}  // namespace app
