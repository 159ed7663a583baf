/*
 * Owns the SDL window or offscreen surface together with its renderer, and paces the main loop.
 * Open and OpenOffscreen each start with Close, so one object can be opened repeatedly and holds
 * one kind of target at a time. While it is open, HandleEvent turns SDL events into flags,
 * notifications and repaint requests, and Present shows a picture only when the renderer reports a
 * new one. FrameLimiter shares no state with the window; its Wait is meant to be called once per
 * loop.
 */
#include "engine/render/Window.h"

#include <thread>

#include "engine/core/Log.h"
#include "engine/render/RendererChoice.h"

namespace engine {

Window::Window() = default;

Window::~Window() {
    Close();
}

bool Window::Open(const WindowSettings& settings) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Window: no video device: {}", SDL_GetError());
        return false;
    }
    // Recorded before anything else can fail, so Close on the error paths below also releases the
    // video subsystem.
    m_videoInitialised = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The software renderer shows its picture through the window surface; left to itself SDL
    // uploads that surface through OpenGL every frame, which under a software GL costs a core.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    m_window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        Log::Error("Window: cannot open a {}x{} window: {}", settings.width, settings.height, SDL_GetError());
        Close();
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, 320, 180);
    std::string choice;
    m_sdlRenderer = CreateWindowRenderer(m_window, settings.vsync, settings.renderer, choice);
    if (!m_sdlRenderer) {
        Log::Error("Window: cannot make a renderer: {}", SDL_GetError());
        Close();
        return false;
    }
    Log::Info("Window: renderer {}", choice);
    m_renderer = std::make_unique<Renderer>(m_sdlRenderer);
    // A window keeps its picture: an unchanged frame is neither painted nor presented again.
    // An accelerated renderer's back buffer is undefined after a present, and some drivers and
    // compositors drop a picture they were not given for long, so those get a slow heartbeat.
    m_renderer->SetRedrawOnlyChanges(true);
    if (!m_renderer->software()) m_renderer->SetHeartbeat(ACCELERATED_HEARTBEAT_SECONDS);
    // State left from an earlier window must not carry over; Close has already reset the
    // fullscreen flag.
    m_focused = true;
    m_minimized = false;
    m_closeRequested = false;
    return true;
}

bool Window::OpenOffscreen(int width, int height) {
    Close();
    // m_window stays null in this mode, which is what turns Present, SetFullscreen and SetVSync
    // into no-ops. The video subsystem is not started, so Close does not quit it.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) {
        Log::Error("Window: cannot make a {}x{} offscreen picture: {}", width, height, SDL_GetError());
        return false;
    }
    m_sdlRenderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_sdlRenderer) {
        Log::Error("Window: cannot make the offscreen renderer: {}", SDL_GetError());
        Close();
        return false;
    }
    m_renderer = std::make_unique<Renderer>(m_sdlRenderer, m_surface);
    return true;
}

void Window::Close() {
    // Users go before what they use: the Renderer wraps the SDL renderer, which in turn draws into
    // the surface or window. Each pointer is nulled, so a second Close, as in the destructor, does
    // nothing.
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    m_sdlRenderer = nullptr;
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoInitialised = false;
    m_fullscreen = false;
}

bool Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // After a reset the contents of render targets or textures can be lost, so the last
            // picture cannot be relied on.
            if (m_renderer) m_renderer->Invalidate();
            return true;
        case SDL_QUIT:
            // The window does not close itself. The flag stays set until the next Open, for a loop
            // that polls it instead of listening to the event.
            m_closeRequested = true;
            onCloseRequested.Raise();
            return true;
        // The repeat test keeps a held F11 from switching back and forth.
        case SDL_KEYDOWN:
            // F11 still reaches input: a script may name it, and nothing else binds it.
            if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0 && m_window) ToggleFullscreen();
            return false;
        case SDL_WINDOWEVENT:
            if (!m_window || event.window.windowID != SDL_GetWindowID(m_window)) return false;
            // Whatever happened to the window (exposed, resized, shown again), its next frame is
            // painted anew.
            if (m_renderer) m_renderer->Invalidate();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Raised only on a real change, and after the flag is set, so a listener that
                    // asks focused() gets the new state.
                    if (!m_focused) {
                        m_focused = true;
                        onFocusChanged.Raise(true);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (m_focused) {
                        m_focused = false;
                        onFocusChanged.Raise(false);
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!m_minimized) {
                        m_minimized = true;
                        onMinimizedChanged.Raise(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                // A minimised window can come back maximised, so both events end the minimised
                // state.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (m_minimized) {
                        m_minimized = false;
                        onMinimizedChanged.Raise(false);
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // Taken from the renderer rather than the event: on a high-DPI display the
                    // output has more pixels than the window's size in the event.
                    const glm::ivec2 size = m_renderer ? m_renderer->OutputSize() : glm::ivec2(0);
                    onResized.Raise(size.x, size.y);
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE:
                    m_closeRequested = true;
                    onCloseRequested.Raise();
                    break;
                default:
                    break;
            }
            return true;
        default:
            return false;
    }
}

void Window::Present() {
    if (!m_sdlRenderer || !m_window || !m_renderer->TakeNewPicture()) return;
    const std::vector<RectI>& areas = m_renderer->repaintedAreas();
    // The partial path needs both a list of areas and the software renderer's window surface;
    // otherwise the whole picture is presented.
    if (areas.empty() || !m_renderer->software()) {
        SDL_RenderPresent(m_sdlRenderer);
        return;
    }
    // The software renderer draws into the window's surface; presenting copies all of it to the
    // screen, where only the repainted areas are new.
    m_presentRects.clear();
    for (const RectI& a : areas) m_presentRects.push_back({a.x, a.y, a.w, a.h});
    // SDL may still hold queued draw commands; they must reach the surface before its areas are
    // copied to the screen.
    SDL_RenderFlush(m_sdlRenderer);
    if (SDL_UpdateWindowSurfaceRects(m_window, m_presentRects.data(),
                                     static_cast<int>(m_presentRects.size())) != 0)
        SDL_RenderPresent(m_sdlRenderer);
}

void Window::SetFullscreen(bool fullscreen) {
    if (!m_window || fullscreen == m_fullscreen) return;
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: cannot switch fullscreen: {}", SDL_GetError());
        return;
    }
    // Set only once SDL has switched, so after a failure the next toggle tries the same change
    // again.
    m_fullscreen = fullscreen;
}

void Window::SetVSync(bool vsync) {
    if (m_sdlRenderer && m_window) SDL_RenderSetVSync(m_sdlRenderer, vsync ? 1 : 0);
}

// --- FrameLimiter

FrameLimiter::FrameLimiter(int framesPerSecond) : m_fps(framesPerSecond) {}

void FrameLimiter::SetTargetFrameRate(int framesPerSecond) {
    m_fps = framesPerSecond;
    // The next Wait starts a new schedule, as the old deadline was spaced for the previous rate.
    m_started = false;
}

double FrameLimiter::Wait() {
    Clock::time_point now = Clock::now();
    if (!m_started) {
        m_started = true;
        m_last = now;
        m_next = now;
        // The first call has no earlier frame to measure, so it returns the nominal step, about
        // 0.0167 at 60 frames per second, or 0 when uncapped.
        return m_fps > 0 ? 1.0 / m_fps : 0.0;
    }
    if (m_fps > 0) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_fps));
        // Counted from the last deadline, not from now, so late wake-ups do not add up. With a 20
        // ms period, waking at 23 still aims for 40.
        m_next += period;
        // With a deadline of 40 and a 20 ms period, arriving at 55 skips the sleep and keeps the
        // schedule, while arriving at 70 moves the deadline to 70.
        if (m_next < now - period) {
            m_next = now;
        } else if (m_next > now) {
            std::this_thread::sleep_until(m_next);
            // Sleeping can overrun, so the clock is read again and the returned time includes the
            // real length of the sleep.
            now = Clock::now();
        }
    }
    const double elapsed = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    return elapsed;
}

}  // namespace engine
