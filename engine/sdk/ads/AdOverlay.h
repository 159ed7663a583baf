#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/sdk/ads/AdSettings.h"

union SDL_Event;

namespace engine {
class Button;
class GameObject;
class InputSystem;
class Text;
class World;
}  // namespace engine

namespace engine::ads {

// Closable: a Close button from the start (interstitials). Skippable: a Skip button while the
// video plays, then Close once it has run to its end (rewarded and video ads).
enum class AdLayout { Closable, Skippable };

// How a full-screen ad ended: closed after the countdown, closed early with a button, or left
// without any button (the back key).
enum class AdEnd { Watched, Skipped, Dismissed };

struct AdOverlayHandlers {
    std::function<void()> clicked;
    // The countdown ran out: the ad counts as watched (a rewarded ad earns its reward here).
    std::function<void()> finished;
};

// The full-screen house ad of the offline networks: a canvas above every other one, with a
// backdrop that swallows the pointer, the ad itself (a button: clicking it is an ad click), a
// countdown and the Skip / Close buttons. Built from ordinary UI objects in the persistent
// scene, so headless runs and scripts see and click them (/AdOverlay/Close, /AdOverlay/Skip).
// As ad networks require, it takes no input for its first half second (a second tap meant for
// the game must not click the ad); Enter, Escape and the pad's south, east and start buttons
// press Close while it shows.
class AdOverlay {
public:
    static constexpr const char* OBJECT_NAME = "AdOverlay";
    static constexpr int SORTING_ORDER = 32000;
    static constexpr double INPUT_DELAY_SECONDS = 0.5;

    // An ad shown in `world`, its objects in the persistent scene there.
    AdOverlay(World& world, AdLayout layout, std::string title, float duration, AdOverlayHandlers handlers);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // Builds the objects; the countdown starts at `now` (real seconds).
    void Open(double now);
    // One turn of the main loop: the countdown, the simulated viewer and the buttons pressed
    // since the last turn. Returns true once the ad is closed; `end` says how.
    bool Tick(double now, AdViewer viewer, AdEnd& end);

    GameObject* root() const { return m_root.Get(); }
    bool countdownOver() const { return m_over; }

private:
    void Finish();
    void ShowCountdown(int seconds);
    void TakeInput();
    void OnInputEvent(const SDL_Event& event);

    World& m_world;
    AdLayout m_layout;
    std::string m_title;
    float m_duration;
    AdOverlayHandlers m_handlers;
    double m_openedAt = 0;
    bool m_over = false;
    bool m_viewerActed = false;
    int m_shownSeconds = -1;
    // A button pressed since the last turn; acted on in the next one, outside the UI's raise.
    bool m_closePressed = false;
    bool m_skipPressed = false;
    bool m_takesInput = false;
    bool m_closeKeyPressed = false;
    InputSystem* m_input = nullptr;
    std::uint64_t m_inputToken = 0;

    Ref<GameObject> m_root;
    Ref<Button> m_ad;
    Ref<Text> m_countdown;
    Ref<Button> m_skip;
    Ref<Button> m_close;
};

}  // namespace engine::ads
