/*
 * Shows one full-screen ad and reports how it ended. Open builds the canvas and starts the
 * countdown; after that Tick, called once a turn, drives everything. Button handlers and
 * OnInputEvent only set flags, which Tick reads later, except that a click on the ad calls its
 * handler straight away. The simulated viewer presses the same buttons as a person, so both take
 * the same path to an AdEnd.
 */
#include "engine/sdk/ads/AdOverlay.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/sdk/OverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ads {

namespace {

const Color BACKDROP{0.05f, 0.06f, 0.10f, 0.94f};
const Color AD_PANEL{0.17f, 0.42f, 0.85f, 1.0f};
const Color BUTTON{0.22f, 0.24f, 0.30f, 1.0f};

// Anchored at `anchor`, with the pivot there too.
void Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    overlay_ui::Place(object, anchor, anchor, position, size);
}

}  // namespace

AdOverlay::AdOverlay(World& world, AdLayout layout, std::string title, float duration,
                     AdOverlayHandlers handlers)
    : m_world(world),
      m_layout(layout),
      m_title(std::move(title)),
      m_duration(duration),
      m_handlers(std::move(handlers)) {}

AdOverlay::~AdOverlay() {
    // The buttons live until the end of the frame; nothing may reach this overlay through them.
    for (Button* button : {m_ad.Get(), m_skip.Get(), m_close.Get()}) {
        if (button) button->clicked.Clear();
    }
    // A world's subsystems leave it as they go, so an input system found is alive.
    if (m_input && m_world.FindSubsystem<InputSystem>() == m_input) m_input->onEvent.Remove(m_inputToken);
    if (GameObject* root = m_root.Get()) m_world.Destroy(root);
}

// Must run before the first Tick, which takes a null m_root for an ad that is gone.
void AdOverlay::Open(double now) {
    m_openedAt = now;
    GameObject* root = overlay_ui::MakeCanvas(m_world, OBJECT_NAME, SORTING_ORDER);
    m_root = root;
    RectTransform::Of(*overlay_ui::MakeImage(*root, "Backdrop", BACKDROP)->gameObject())->Stretch();

    Button* ad = overlay_ui::MakeButton(*root, "Ad", "", AD_PANEL);
    m_ad = ad;
    Place(*ad->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 640.0f});
    ad->gameObject()->FindChild("Label")->GetComponent<Text>()->text = m_title;
    ad->gameObject()->FindChild("Label")->GetComponent<Text>()->fontSize = 72.0f;
    ad->clicked.Add([this] {
        if (m_handlers.clicked) m_handlers.clicked();
    });

    m_countdown = overlay_ui::MakeLabel(*root, "Countdown", "", 40.0f, Color::White());
    Place(*m_countdown->gameObject(), {0.5f, 1.0f}, {0.0f, -40.0f}, {900.0f, 80.0f});

    m_close = overlay_ui::MakeButton(*root, "Close", "Close", BUTTON);
    // Place puts the pivot at the anchor, so negative offsets pull the box in from an edge at 1
    // and positive ones from an edge at 0: here 40 units in from both edges of the corner.
    Place(*m_close->gameObject(), {1.0f, 1.0f}, {-40.0f, -40.0f}, {220.0f, 90.0f});
    m_close->clicked.Add([this] { m_closePressed = true; });

    if (m_layout == AdLayout::Skippable) {
        m_skip = overlay_ui::MakeButton(*root, "Skip", "Skip", BUTTON);
        Place(*m_skip->gameObject(), {1.0f, 0.0f}, {-40.0f, 40.0f}, {240.0f, 90.0f});
        m_skip->clicked.Add([this] { m_skipPressed = true; });
        // Hidden until Finish swaps it for Skip. A Closable ad has no Skip button at all, so
        // m_skip stays null and each use checks it.
        m_close->gameObject()->SetActive(false);
    }
    ShowCountdown(static_cast<int>(std::ceil(m_duration)));
    for (Button* button : {m_ad.Get(), m_skip.Get(), m_close.Get()}) {
        if (button) button->interactable = false;
    }
    m_input = m_world.FindSubsystem<InputSystem>();
    if (m_input) m_inputToken = m_input->onEvent.Add([this](const SDL_Event& event) { OnInputEvent(event); });
}

void AdOverlay::TakeInput() {
    m_takesInput = true;
    for (Button* button : {m_ad.Get(), m_skip.Get(), m_close.Get()}) {
        if (button) button->interactable = true;
    }
}

void AdOverlay::OnInputEvent(const SDL_Event& event) {
    bool close = false;
    // Key repeats are ignored, so a key held down since before the ad cannot close it.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const SDL_Scancode key = event.key.keysym.scancode;
        close = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_ESCAPE;
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        const auto button = static_cast<SDL_GameControllerButton>(event.cbutton.button);
        close = button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B ||
                button == SDL_CONTROLLER_BUTTON_START;
    }
    // Acted on in the next turn, like the buttons; a press before the ad takes input is lost.
    if (close && m_takesInput) m_closeKeyPressed = true;
}

void AdOverlay::ShowCountdown(int seconds) {
    // m_shownSeconds starts at -1, so the first call writes the text; later ones touch it only
    // when the whole second changes.
    if (seconds == m_shownSeconds || !m_countdown) return;
    m_shownSeconds = seconds;
    m_countdown->text = "Ad ends in " + std::to_string(seconds);
}

void AdOverlay::Finish() {
    // Set before the handler runs: if finished throws, the next Tick does not come here again and
    // report the ad as watched twice.
    m_over = true;
    if (m_countdown) m_countdown->text = "Thanks for watching";
    if (m_layout == AdLayout::Skippable) {
        if (m_skip) m_skip->gameObject()->SetActive(false);
        if (m_close) m_close->gameObject()->SetActive(true);
    }
    if (m_handlers.finished) m_handlers.finished();
}

bool AdOverlay::Tick(double now, AdViewer viewer, AdEnd& end) {
    // The canvas was destroyed from outside, so no button is left to end the ad; without this it
    // would stay up for good.
    if (!m_root) {
        end = AdEnd::Dismissed;
        return true;
    }
    if (!m_takesInput && now - m_openedAt >= INPUT_DELAY_SECONDS - 1e-6) TakeInput();
    const double remaining = m_duration - (now - m_openedAt);
    if (!m_over && remaining <= 1e-6) {
        Finish();
    } else if (!m_over) {
        // Rounded up, so a 5 second ad at 1.2 seconds has 3.8 left and shows 4, and the text does
        // not reach 0 while time remains.
        ShowCountdown(static_cast<int>(std::ceil(remaining)));
    }

    // The flag is cleared even when Close is hidden, so Enter during a skippable video is dropped
    // rather than saved up for when Close appears.
    if (std::exchange(m_closeKeyPressed, false) && m_close && m_close->gameObject()->activeSelf())
        m_close->Press();
    // The simulated viewer is held to the same half second as a person.
    if (!m_viewerActed && m_takesInput) {
        switch (viewer) {
            case AdViewer::Watch:
                // Waits, turn after turn, until the countdown is over; m_viewerActed is set only
                // with the press.
                if (m_over && m_close) {
                    m_viewerActed = true;
                    m_close->Press();
                }
                break;
            case AdViewer::Skip:
                m_viewerActed = true;
                // Without an active Skip button the viewer uses Close: on a Closable ad, or on a
                // skippable one of 0.3 seconds, which is over before input opens at 0.5.
                if (m_skip && m_skip->gameObject()->activeSelf()) {
                    m_skip->Press();
                } else if (m_close) {
                    m_close->Press();
                }
                break;
            case AdViewer::Close:
                // Ends the ad without touching a button, even if the countdown has already run
                // out.
                end = AdEnd::Dismissed;
                return true;
            case AdViewer::User:
                break;
        }
    }

    if (m_skipPressed) {
        end = AdEnd::Skipped;
        return true;
    }
    if (m_closePressed) {
        // On a Closable ad of 5 seconds, Close at 2 seconds gives Skipped and at 6 gives Watched.
        end = m_over ? AdEnd::Watched : AdEnd::Skipped;
        return true;
    }
    return false;
}

}  // namespace engine::ads
