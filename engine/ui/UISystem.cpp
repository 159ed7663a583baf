/*
 * Feeds input to the UI's event system and runs canvas layout and drawing at their points in the
 * frame. Mouse, touch and wheel events arrive through a listener on the input system and go into
 * m_events at once, while navigation, submit and cancel are read once per PollEvents.
 * PostLateUpdate lays out first because hover and focus are then refreshed against the new layout.
 * The input system is held as a plain pointer, so uses outside its own callback go through
 * LiveInput.
 */
#include "engine/ui/UISystem.h"

#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Keeps the low 30 bits of SDL's 64-bit finger id, so the result fits an int and is never
// negative: 5 stays 5, and -1 becomes 1073741823.
int PointerIdOf(SDL_FingerID finger) {
    return static_cast<int>(finger & 0x3fffffff);
}

}  // namespace

UISystem::UISystem() = default;

UISystem::~UISystem() {
    // The input system may be gone already; only the world's live one can be told.
    if (InputSystem* input = LiveInput()) input->onEvent.Remove(m_inputToken);
    if (world()) Text::ReleaseTextures(*world());
    m_events.SetWorld(nullptr);
}

void UISystem::Added() {
    m_events.SetWorld(world());
    BindInput();
}

void UISystem::SetScreen(glm::ivec2 windowSize, const RectI& viewport) {
    if (world()) Canvas::SetScreen(*world(), windowSize, viewport);
}

// Compares the stored pointer with the world's current input system without dereferencing it, so a
// system that is gone yields null instead of a dangling access.
InputSystem* UISystem::LiveInput() const {
    if (!m_input || !world() || world()->FindSubsystem<InputSystem>() != m_input) return nullptr;
    return m_input;
}

// Subscribes at most once: a set m_input ends the call early, so Added and PollEvents can both
// call it, and an input system added after the UI is still picked up.
void UISystem::BindInput() {
    if (m_input || !world()) return;
    InputSystem* input = world()->FindSubsystem<InputSystem>();
    if (!input) return;
    m_input = input;
    m_inputToken = input->onEvent.Add([this](const SDL_Event& event) { OnInputEvent(event); });
}

void UISystem::OnInputEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // SDL can also report touches as mouse events under this id; they are dropped because
            // the finger events below already carry them.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            m_events.ProcessPointer(MOUSE_POINTER_ID, {event.motion.x, event.motion.y},
                                    (event.motion.state & SDL_BUTTON_LMASK) != 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            m_events.ProcessPointer(MOUSE_POINTER_ID, {event.button.x, event.button.y},
                                    event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Finger coordinates are normalised to 0..1, so on a 1280x720 screen (0.5, 0.25)
            // becomes (640, 180).
            const glm::vec2 screen =
                m_input ? m_input->screenSize() : glm::vec2(Canvas::windowSize(*world()));
            m_events.ProcessPointer(PointerIdOf(event.tfinger.fingerId),
                                    glm::vec2(event.tfinger.x, event.tfinger.y) * screen,
                                    event.type != SDL_FINGERUP);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
            m_events.ProcessScroll({event.wheel.preciseX, event.wheel.preciseY});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) m_events.ReleasePointer(MOUSE_POINTER_ID);
            break;
        default:
            break;
    }
}

void UISystem::PollEvents() {
    BindInput();
    if (!LiveInput()) return;
    const glm::ivec2 move = m_input->uiMove();
    if (move.x != 0) m_events.Navigate(move.x > 0 ? MoveDirection::Right : MoveDirection::Left);
    if (move.y != 0) m_events.Navigate(move.y > 0 ? MoveDirection::Up : MoveDirection::Down);
    if (m_input->uiSubmit()) m_events.Submit();
    if (m_input->uiCancel()) m_events.Cancel();
}

void UISystem::PostLateUpdate() {
    Canvas::LayoutAll(*world());
    m_events.RefreshHover();
    m_events.UpdateFocus();
    // A menu over play (the reward popup, the settings from the pause menu) is navigated even
    // while the game's own UI map is off.
    if (InputSystem* input = LiveInput()) input->SetUiNavigationWanted(m_events.focusScope());
}

void UISystem::Render() {
    if (Renderer* renderer = RenderSystem::FrameRenderer(*world())) Draw(*renderer);
}

void UISystem::Draw(Renderer& renderer) {
    if (!world()) return;
    World& world = *this->world();
    const glm::ivec2 output = renderer.OutputSize();
    const RectI viewport = renderer.Viewport();
    // A resize or letterbox change is adopted before the layout below, so the canvases fit the
    // output being drawn.
    if (output != Canvas::windowSize(world) || !(viewport == Canvas::viewport(world)))
        Canvas::SetScreen(world, output, viewport);
    Canvas::LayoutAll(world);
    for (const Canvas* canvas : Canvas::RootCanvases(world)) canvas->Draw(renderer);
}

}  // namespace engine
