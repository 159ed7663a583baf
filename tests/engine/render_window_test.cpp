/*
 * Feeds hand-made SDL events to a window on the dummy video driver and checks what it reports,
 * when it repaints and how it goes fullscreen. HandleEvent takes the events; its effects show in
 * the window's callbacks and state, and in the renderer's count of painted frames. The last two
 * tests need no window: they time the frame limiter against the steady clock, with a few
 * milliseconds of slack.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/render/Window.h"

namespace engine {
namespace {

// SDL's dummy video driver gives a real window object without a display.
class RenderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it has to be set before Open. The 1
        // replaces a value that is already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!window.Open()) GTEST_SKIP() << "no dummy video driver";
    }

    SDL_Event WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window.sdl());
        e.window.event = what;
        return e;
    }

    Window window;
};

TEST_F(RenderWindow, OpensAt1280x720WithARenderer) {
    ASSERT_NE(window.renderer(), nullptr);
    EXPECT_FALSE(window.isOffscreen());
    EXPECT_EQ(window.renderer()->OutputSize(), glm::ivec2(1280, 720));
    EXPECT_EQ(window.renderer()->Viewport(), (RectI{0, 0, 1280, 720}));
}

TEST_F(RenderWindow, FocusAndMinimiseAreReportedOnceEach) {
    std::vector<bool> focus, minimised;
    window.onFocusChanged.Add([&](bool f) { focus.push_back(f); });
    window.onMinimizedChanged.Add([&](bool m) { minimised.push_back(m); });
    // The second focus loss and the last restore repeat a state the window is already in, so six
    // events make two calls of each callback. HandleEvent returns true for the repeats as well.
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                       SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED}) {
        EXPECT_TRUE(window.HandleEvent(WindowEvent(what)));
    }
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(minimised, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window.focused());
    EXPECT_FALSE(window.minimized());
}

TEST_F(RenderWindow, AnUnchangedFrameIsPaintedAgainOnlyAfterAWindowEvent) {
    Renderer& renderer = *window.renderer();
    // Draws the same picture each time and tells whether the renderer really painted it, by
    // comparing its counter before and after.
    auto frame = [&] {
        const auto before = renderer.framesPainted();
        renderer.BeginFrame(Color::White());
        renderer.FillRect({10, 10, 100, 100}, {1, 0, 0, 1});
        renderer.EndFrame();
        window.Present();
        return renderer.framesPainted() > before;
    };
    EXPECT_TRUE(frame()) << "the first frame";
    EXPECT_FALSE(frame()) << "nothing changed";
    // One event buys one repaint: the frame after it is painted although its content is the same,
    // and the next one is skipped again.
    for (Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        window.HandleEvent(WindowEvent(what));
        EXPECT_TRUE(frame()) << "window event " << static_cast<int>(what);
        EXPECT_FALSE(frame());
    }
    // Not a window event and without a window ID, yet it must force a repaint too, as the content
    // of render targets is gone.
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    EXPECT_TRUE(window.HandleEvent(reset));
    EXPECT_TRUE(frame()) << "the renderer lost its targets";
}

TEST_F(RenderWindow, F11TogglesFullscreenAndQuitIsReported) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    EXPECT_FALSE(window.HandleEvent(key));  // input still sees the key
    EXPECT_TRUE(window.fullscreen());
    key.key.repeat = 1;
    window.HandleEvent(key);  // a held key does not toggle again
    EXPECT_TRUE(window.fullscreen());
    key.key.repeat = 0;
    window.HandleEvent(key);
    EXPECT_FALSE(window.fullscreen());

    int closes = 0;
    // Quitting is handed on as a request: the callback runs and the flag is set, while the window
    // object lives on.
    window.onCloseRequested.Add([&] { ++closes; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(window.HandleEvent(quit));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window.closeRequested());
}

TEST(RenderFrameLimiter, PacesFramesBySleepingNotSpinning) {
    FrameLimiter limiter(100);
    // Taken before the clocks start, so that the ten timed waits each have an earlier frame to be
    // paced from.
    limiter.Wait();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    double reported = 0;
    for (int i = 0; i < 10; ++i) reported += limiter.Wait();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // Ten frames at 100 a second take 0.1 s, less 5 ms of slack. The waits must also report that
    // time themselves, and use less than half of it as processor time, which a busy loop could
    // not.
    EXPECT_GE(wall, 0.095);
    EXPECT_NEAR(reported, wall, 0.005);
    EXPECT_LT(cpu, wall * 0.5);
}

TEST(RenderFrameLimiter, UncappedAndLateFramesDoNotWait) {
    // A rate of 0 means no cap, so a hundred waits together stay under 50 ms.
    FrameLimiter limiter(0);
    limiter.Wait();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) limiter.Wait();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.05);
    // A frame that ran long starts a new schedule instead of racing to catch up.
    FrameLimiter capped(50);
    capped.Wait();
    // Five times the 20 ms that a frame lasts at 50 a second. If the limiter kept its old
    // schedule, the last Wait would return at once to make up for it; at least 15 ms show that it
    // did not.
    SDL_Delay(100);
    capped.Wait();
    const auto after = std::chrono::steady_clock::now();
    capped.Wait();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - after).count(), 0.015);
}

}  // namespace
}  // namespace engine
