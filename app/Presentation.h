#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/render/Window.h"

namespace engine {
class Device;
}

namespace app {

struct Options;

// Everything between the world and the person playing: the window (or the offscreen picture
// of a headless screenshot), input, audio, the world and UI drawing, frame pacing, and app
// pause and resume when the window loses focus or is minimised. Made before the world, so the
// renderer outlives every texture the world's objects hold.
class Presentation {
public:
    // `device` holds the frame pacing the game asks for.
    Presentation(const Options& options, const engine::Device& device);
    // Says how many of the window's frames were painted (unchanged ones are not).
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    // False (after one error line) when a window was wanted and none could be opened.
    bool Open();
    // Adds input, audio, drawing and UI to the world, in frame order.
    void Attach(engine::World& world);

    // Real seconds for the next frame: exactly 1/60 headless, else paced to the frame cap.
    double NextFrameSeconds();
    // Before and after world.Frame for the frame about to run (counted from 1).
    void BeforeFrame(long frame);
    // False when a screenshot was due and could not be written.
    bool AfterFrame(long frame);

    // While the app is paused (window unfocused or minimised) the loop waits here instead of
    // running frames; it still handles window events.
    bool appPaused() const { return m_appPaused; }
    void WaitWhilePaused();
    bool closeRequested() const { return m_closeRequested; }

private:
    void UpdateAppPause();
    void FollowWindowSize();

    const Options& m_options;
    const engine::Device& m_device;
    engine::Window m_window;
    engine::FrameLimiter m_limiter;
    engine::World* m_world = nullptr;
    long m_frames = 0;
    bool m_appPaused = false;
    bool m_closeRequested = false;
};

}  // namespace app
