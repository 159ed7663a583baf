#include "app/Presentation.h"

#include <chrono>
#include <thread>

#include "app/CommandLine.h"
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AppPause.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TriggerOverlay.h"
#include "engine/ui/UISystem.h"

namespace app {

namespace {
constexpr double HEADLESS_FRAME_SECONDS = 1.0 / 60.0;
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 720;
}  // namespace

Presentation::Presentation(const Options& options, const engine::Device& device)
    : m_options(options), m_device(device), m_limiter(device.TargetFrameRate()) {}

Presentation::~Presentation() {
    if (const engine::Renderer* renderer = m_window.renderer(); renderer && !m_options.headless)
        engine::Log::Info("Window: {} of {} frames painted", renderer->framesPainted(), m_frames);
}

bool Presentation::Open() {
    if (m_options.headless) {
        return m_options.screenshot.empty() || m_window.OpenOffscreen(SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    engine::WindowSettings settings;
    settings.vsync = m_device.VSync();
    settings.renderer = m_options.renderer;
    if (!m_window.Open(settings)) {
        engine::Log::Error("No display: run with --headless, or under xvfb-run -a");
        return false;
    }
    return true;
}

void Presentation::Attach(engine::World& world) {
    m_world = &world;
    const bool headless = m_options.headless;
    auto* input = static_cast<engine::InputSystem*>(
        world.AddSubsystem(std::make_unique<engine::InputSystem>(!headless)));
    world.AddSubsystem(std::make_unique<engine::AudioSystem>(headless));
    // Effects are synthesized at start-up, not at the first sound; the audio system has the
    // music made on a worker thread, and only when there is a device to hear it.
    world.services().Get<engine::AudioClips>().EnsureLoaded();
    auto* render = static_cast<engine::RenderSystem*>(
        world.AddSubsystem(std::make_unique<engine::RenderSystem>(m_window.renderer())));
    // Between the world and the UI: F3 outlines the trigger areas play leaves invisible.
    world.AddSubsystem(std::make_unique<engine::TriggerOverlay>(world));
    world.AddSubsystem(std::make_unique<engine::UISystem>());
    // A headless run draws only the frame its screenshot is taken of.
    render->SetDrawing(!headless);

    input->onEvent.Add([this](const SDL_Event& event) {
        if (event.type == SDL_QUIT) m_closeRequested = true;
        if (m_window.HandleEvent(event)) {
            if (m_window.closeRequested()) m_closeRequested = true;
            FollowWindowSize();
            UpdateAppPause();
        }
    });
    FollowWindowSize();
}

void Presentation::FollowWindowSize() {
    auto* input = m_world ? m_world->FindSubsystem<engine::InputSystem>() : nullptr;
    if (!input) return;
    int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    if (m_window.sdl()) SDL_GetWindowSize(m_window.sdl(), &width, &height);
    input->SetScreenSize(width, height);
}

void Presentation::UpdateAppPause() {
    const bool paused = !m_window.focused() || m_window.minimized();
    if (paused == m_appPaused || !m_world) return;
    m_appPaused = paused;
    engine::AppPause::Set(*m_world, engine::AppPause::Reason::Unfocused, paused);
}

void Presentation::WaitWhilePaused() {
    if (auto* input = m_world ? m_world->FindSubsystem<engine::InputSystem>() : nullptr) input->PollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Time spent away is not a frame: restart the pacing so the next frame is a normal one.
    m_limiter.SetTargetFrameRate(m_device.TargetFrameRate());
}

double Presentation::NextFrameSeconds() {
    if (m_options.headless) return HEADLESS_FRAME_SECONDS;
    if (m_limiter.targetFrameRate() != m_device.TargetFrameRate())
        m_limiter.SetTargetFrameRate(m_device.TargetFrameRate());
    return m_limiter.Wait();
}

void Presentation::BeforeFrame(long frame) {
    if (m_options.screenshot.empty()) return;
    const bool screenshotFrame = m_options.frames && frame == *m_options.frames;
    if (!m_options.headless) {
        // The picture a screenshot keeps is painted whole, not left from earlier frames.
        if (engine::Renderer* renderer = m_window.renderer(); renderer && screenshotFrame)
            renderer->Invalidate();
        return;
    }
    if (auto* render = m_world ? m_world->FindSubsystem<engine::RenderSystem>() : nullptr)
        render->SetDrawing(screenshotFrame);
}

bool Presentation::AfterFrame(long frame) {
    if (!m_options.headless) m_window.Present();
    // The start-up benchmark times the run to this line.
    if (frame == 1) engine::Log::Info("=== First frame shown");
    m_frames = frame;
    if (m_options.screenshot.empty() || !m_options.frames || frame != *m_options.frames) return true;
    engine::Renderer* renderer = m_window.renderer();
    return renderer && renderer->SaveScreenshot(m_options.screenshot);
}

}  // namespace app
