#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
}

namespace game {

class PlayerMovement;

// An on-screen arrow. Each physics step the arrow under a held pointer drives the player's
// direction; once no pointer is held any more the direction goes back to the keyboard or pad.
// A finger sliding from one arrow onto the other turns the character without lifting.
class OnScreenButtonCustom : public engine::Behaviour,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler {
public:
    // The left arrow; false for the right one.
    bool isLeftAxis = true;
    // Highlight drawn over the arrow while it is pressed.
    engine::Ref<engine::Image> hover;
    bool isHovering = false;
    // A pointer was held at the end of the last physics step.
    bool isPointerDown = false;

    // The player's movement, found in the scene at first use and kept.
    PlayerMovement* Movement();

    void OnPointerEnter(const engine::PointerEventData& event) override;
    void OnPointerExit(const engine::PointerEventData& event) override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void SetHighlight(float alpha);

    engine::Ref<PlayerMovement> m_playerMovement;
};

}  // namespace game
