#include "engine/ui/UISystem.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

UISystem* g_current = nullptr;

int PointerIdOf(SDL_FingerID finger) {
    return static_cast<int>(finger & 0x3fffffff);
}

}  // namespace

UISystem::UISystem() : m_previous(g_current) {
    g_current = this;
    BindInput();
}

UISystem::~UISystem() {
    // The input system may be gone already; only the live current one can be told.
    if (m_input && InputSystem::Current() == m_input) m_input->onEvent.Remove(m_inputToken);
    Text::ReleaseTextures();
    if (g_current == this) g_current = m_previous;
}

UISystem* UISystem::Current() {
    return g_current;
}

void UISystem::SetScreen(glm::ivec2 windowSize, const RectI& viewport) {
    Canvas::SetScreen(windowSize, viewport);
}

void UISystem::BindInput() {
    if (m_input) return;
    InputSystem* input = InputSystem::Current();
    if (!input) return;
    m_input = input;
    m_inputToken = input->onEvent.Add([this](const SDL_Event& event) { OnInputEvent(event); });
}

void UISystem::OnInputEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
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
            const glm::vec2 screen = m_input ? m_input->screenSize() : glm::vec2(Canvas::windowSize());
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
    if (!m_input || InputSystem::Current() != m_input) return;
    const glm::ivec2 move = m_input->uiMove();
    if (move.x != 0) m_events.Navigate(move.x > 0 ? MoveDirection::Right : MoveDirection::Left);
    if (move.y != 0) m_events.Navigate(move.y > 0 ? MoveDirection::Up : MoveDirection::Down);
    if (m_input->uiSubmit()) m_events.Submit();
    if (m_input->uiCancel()) m_events.Cancel();
}

void UISystem::PostLateUpdate() {
    Canvas::LayoutAll();
    m_events.RefreshHover();
    m_events.UpdateFocus();
    // A menu over play (the reward popup, the settings from the pause menu) is navigated even
    // while the game's own UI map is off.
    if (m_input && InputSystem::Current() == m_input) m_input->SetUiNavigationWanted(m_events.focusScope());
}

void UISystem::Render() {
    if (Renderer* renderer = Renderer::Current()) Draw(*renderer);
}

void UISystem::Draw(Renderer& renderer) {
    const glm::ivec2 output = renderer.OutputSize();
    const RectI viewport = renderer.Viewport();
    if (output != Canvas::windowSize() || !(viewport == Canvas::viewport()))
        Canvas::SetScreen(output, viewport);
    Canvas::LayoutAll();
    for (const Canvas* canvas : Canvas::RootCanvases()) canvas->Draw(renderer);
}

}  // namespace engine
