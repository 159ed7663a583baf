#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

// A one-line field for a number typed on the keyboard: while it holds the selection (a click or
// a navigation move puts it there), the digit keys and minus add to its text and Backspace takes
// the last character off. `textComponent` shows the text as it stands.
class InputField final : public Selectable, public IPointerClickHandler {
public:
    std::string text;
    Ref<Text> textComponent;
    // Characters kept at most; 0 for no limit.
    int characterLimit = 0;

    void Update() override;
    // Takes the selection, so typing goes here.
    void OnPointerClick(const PointerEventData& event) override;

private:
    void ShowText();
};

}  // namespace engine
