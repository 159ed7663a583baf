/*
 * Edits a short text from key presses while the field is selected and interactable, and copies it
 * to a label. Update polls the keys once per call: Backspace first, then the typed keys in table
 * order, then the label. A click only moves the selection here, which is what lets Update accept
 * keys.
 */
#include "engine/ui/InputField.h"

#include <array>
#include <utility>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr std::array<std::pair<Key, char>, 11> TYPED_KEYS{{{Key::Digit0, '0'},
                                                           {Key::Digit1, '1'},
                                                           {Key::Digit2, '2'},
                                                           {Key::Digit3, '3'},
                                                           {Key::Digit4, '4'},
                                                           {Key::Digit5, '5'},
                                                           {Key::Digit6, '6'},
                                                           {Key::Digit7, '7'},
                                                           {Key::Digit8, '8'},
                                                           {Key::Digit9, '9'},
                                                           {Key::Minus, '-'}}};

}  // namespace

void InputField::Update() {
    Selectable::Update();
    if (!IsSelected() || !IsInteractable()) {
        // The label is refreshed even when no keys are taken, so text set from code still shows
        // up.
        ShowText();
        return;
    }
    const Input input(world());
    // Runs before the typed keys, so a full field can lose a character and take a new one in the
    // same update.
    if (input.GetKeyDown(Key::Backspace) && !text.empty()) text.pop_back();
    for (const auto& [key, typed] : TYPED_KEYS) {
        // Checked again for each key: with a limit of 3 and "12" in the field, two keys pressed in
        // one update add only the first in the table.
        const bool full = characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit;
        if (!full && input.GetKeyDown(key)) text.push_back(typed);
    }
    ShowText();
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) Select();
}

void InputField::ShowText() {
    // Assigning the same text keeps the label's picture.
    if (Text* label = textComponent.Get(); label && label->text != text) label->text = text;
}

TRICKSTEP_REGISTER_COMPONENT(InputField) {
    type.Base<Selectable>()
        .Field("text", &InputField::text)
        .Field("textComponent", &InputField::textComponent)
        .Field("characterLimit", &InputField::characterLimit);
}

}  // namespace engine
