#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
}

namespace game {

// An on-screen jump, dash or pause button: held, it holds one control of the on-screen pad
// ("buttonSouth", "buttonEast", "start"), so it reaches the same actions as a gamepad.
class OnScreenButton : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler {
public:
    std::string controlPath = "buttonSouth";
    // Highlight drawn over the button while it is held.
    engine::Ref<engine::Image> hover;

    bool isPressed() const { return m_presses > 0; }

    void OnPointerDown(const engine::PointerEventData& event) override;
    void OnPointerUp(const engine::PointerEventData& event) override;
    void OnDisable() override;

private:
    void Send(float value);

    // Fingers holding it: it lets go with the last one.
    int m_presses = 0;
};

}  // namespace game
