/*
 * Brings pointer clicks, Submit and calls from code together in Press, which checks that the
 * button can be used and then runs onClick before clicked.
 */
#include "engine/ui/Button.h"

#include "engine/core/Registry.h"

namespace engine {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
    clicked.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::OnSubmit() {
    // Checked before the flash as well, so an unusable button shows no press.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    FlashPressed();
    Press();
}

TRICKSTEP_REGISTER_COMPONENT(Button) {
    type.Base<Selectable>().Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

}  // namespace engine
