#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Button;
class GameObject;

// Marks a menu, popup or dialog; it sits on the object of the menu's root canvas. While it is the
// topmost one shown, the keyboard and pad focus lives in it: when it comes up, `firstSelected`
// (its main action, never a destructive one) takes the focus as soon as it can be used, and when
// a menu opened over it closes, the control it last focused gets the focus back. Cancel (Escape,
// the pad's east button) presses `cancelButton`, the menu's back or close.
class FocusScope final : public Behaviour {
public:
    Ref<GameObject> firstSelected;
    Ref<Button> cancelButton;
};

}  // namespace engine
