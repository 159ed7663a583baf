#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/Event.h"
#include "engine/render/Renderer.h"

namespace engine {

constexpr double ACCELERATED_HEARTBEAT_SECONDS = 1.0;

struct WindowSettings {
    std::string title = "Trickstep";
    int width = 1280;
    int height = 720;
    bool vsync = false;
    std::string renderer;  // an SDL render driver's name; empty: see CreateWindowRenderer
};

// The game's window and its renderer, or (headless) an offscreen software renderer drawing into a
// surface. Whoever polls SDL's events passes each one to HandleEvent; the window keeps its own
// state and reports focus and minimising so the app can turn them into app pause and resume.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A desktop window with the renderer CreateWindowRenderer picks. False (one error line)
    // when there is no video device.
    bool Open(const WindowSettings& settings = {});
    // A software renderer drawing into a width x height surface: needs no video device.
    bool OpenOffscreen(int width, int height);
    void Close();

    bool isOpen() const { return m_renderer != nullptr; }
    bool isOffscreen() const { return m_surface != nullptr; }
    Renderer* renderer() const { return m_renderer.get(); }
    SDL_Window* sdl() const { return m_window; }

    // Handles what concerns the window (resize, focus, minimise and restore, close, F11).
    // Returns true when the event is only about the window, so input need not look at it.
    bool HandleEvent(const SDL_Event& event);
    // Shows the frame painted; a no-op offscreen, and when the frame was left unpainted since
    // nothing in it changed.
    void Present();

    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!m_fullscreen); }
    bool fullscreen() const { return m_fullscreen; }
    void SetVSync(bool vsync);

    bool focused() const { return m_focused; }
    bool minimized() const { return m_minimized; }
    bool closeRequested() const { return m_closeRequested; }

    Event<bool> onFocusChanged;      // true when focus comes back
    Event<bool> onMinimizedChanged;  // true when minimised, false when restored
    Event<int, int> onResized;       // new output size in pixels
    Event<> onCloseRequested;

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Surface* m_surface = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    std::vector<SDL_Rect> m_presentRects;
    bool m_videoInitialised = false;
    bool m_fullscreen = false;
    bool m_focused = true;
    bool m_minimized = false;
    bool m_closeRequested = false;
};

// Paces the main loop: sleeps (never spins) until the next frame is due. A frame rate of 0 or
// less leaves the loop uncapped.
class FrameLimiter {
public:
    explicit FrameLimiter(int framesPerSecond = 60);
    void SetTargetFrameRate(int framesPerSecond);
    int targetFrameRate() const { return m_fps; }

    // Waits for the next frame slot and returns the real seconds since the previous Wait.
    // A loop that fell behind by more than a frame starts a fresh schedule rather than racing.
    double Wait();

private:
    using Clock = std::chrono::steady_clock;
    int m_fps;
    Clock::time_point m_next;
    Clock::time_point m_last;
    bool m_started = false;
};

}  // namespace engine
