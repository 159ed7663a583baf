#pragma once

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class InputSystem;

// The UI's turn in the frame, and the owner of the event system. Add it to the world after the
// input and render systems:
// - PollEvents: the UI map's Navigate, Submit and Cancel of this frame go to the event system;
//   mouse and touch events reach it one by one as the input system applies them;
// - PostLateUpdate: lays every canvas out, lets enter/exit follow UI moving under the mouse and
//   keeps the focus in the menu on top (asking the input system for navigation while one is up);
// - Render: on a drawn frame, draws the canvases over the world (and follows the renderer's
//   output size and letterbox).
// Touches become pointers with their finger ids, the mouse is MOUSE_POINTER_ID.
class UISystem final : public Subsystem {
public:
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    EventSystem& events() { return m_events; }

    // The window and the picture inside it, in window pixels (headless runs keep 1280x720).
    void SetScreen(glm::ivec2 windowSize, const RectI& viewport);

    void Added() override;

    // Draws every root canvas of its world, bottom first.
    void Draw(Renderer& renderer);

    void PollEvents() override;
    void PostLateUpdate() override;
    void Render() override;

private:
    void BindInput();
    // The world's input system while it is the one this system listens to.
    InputSystem* LiveInput() const;
    void OnInputEvent(const SDL_Event& event);

    EventSystem m_events;
    InputSystem* m_input = nullptr;
    Event<const SDL_Event&>::Token m_inputToken = 0;
};

}  // namespace engine
