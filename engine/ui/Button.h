#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A push button: a click (down and up on it), or Submit while it is selected, runs onClick (the
// calls bound in data) and then `clicked` (handlers added in code). A button that is not
// interactable, or under a group that is not, takes no click.
class Button final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    CallList onClick;
    Event<> clicked;

    // Clicks it as the user would; nothing happens while it cannot be used.
    void Press();

    void OnPointerClick(const PointerEventData& event) override;
    void OnSubmit() override;
};

}  // namespace engine
