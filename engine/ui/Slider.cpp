/*
 * Keeps a value between 0 and 1 and shows it by moving the anchors of a fill and a handle. Pointer
 * and key input go through SetValue, which notifies listeners of a change, while enabling and
 * direct writes to the field update the picture silently. Pressed and selected states, tinting and
 * listing come from Selectable, whose handlers are called from the overrides here.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::SetValue(float newValue) {
    const float clamped = std::clamp(newValue, 0.0f, 1.0f);
    const bool changed = clamped != value;
    value = clamped;
    // The picture is brought up to date before listeners run, even for an unchanged value. A
    // listener that sets the same value again stops at the check below, so it causes no endless
    // loop.
    UpdateVisuals();
    if (!changed) return;
    onValueChanged.Invoke(value);
    valueChanged.Raise(value);
}

void Slider::SetValueWithoutNotify(float newValue) {
    value = std::clamp(newValue, 0.0f, 1.0f);
    UpdateVisuals();
}

// Only anchors move; the parts' sizeDelta and offsets stay as they were. At 0.3 the fill spans 0
// to 0.3 and the handle sits at 0.3; reversed, the fill spans 0.7 to 1 and the handle sits at 0.7.
void Slider::UpdateVisuals() {
    m_shown = value;
    const int axis = Vertical() ? 1 : 0;
    const float v = value;
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 low{0.0f}, high{1.0f};
        low[axis] = Reversed() ? 1.0f - v : 0.0f;
        high[axis] = Reversed() ? 1.0f : v;
        fill->SetAnchors(low, high);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 low{0.0f}, high{1.0f};
        low[axis] = high[axis] = Reversed() ? 1.0f - v : v;
        handle->SetAnchors(low, high);
    }
}

void Slider::SetFromPointer(glm::vec2 position) {
    const RectTransform* area = nullptr;
    for (const RectTransform* part : {handleRect.Get(), fillRect.Get()}) {
        // The handle's parent comes first, then the fill's: the anchors are fractions of that
        // parent, so measuring there puts the handle under the pointer.
        if (area || !part) continue;
        if (GameObject* parent = part->gameObject()->parent()) area = parent->GetComponent<RectTransform>();
    }
    if (!area) area = rectTransform();
    if (!area || !area->laidOut()) return;
    const float along = area->ScreenToNormalized(position)[Vertical() ? 1 : 0];
    // A pointer beyond the ends gives a fraction outside 0 to 1, which SetValue clamps.
    SetValue(Reversed() ? 1.0f - along : along);
}

bool Slider::OnMove(MoveDirection move) {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    float sign = 0.0f;
    if (Vertical()) {
        if (move == MoveDirection::Up) sign = 1.0f;
        if (move == MoveDirection::Down) sign = -1.0f;
    } else {
        if (move == MoveDirection::Right) sign = 1.0f;
        if (move == MoveDirection::Left) sign = -1.0f;
    }
    if (sign == 0.0f) return false;
    // Keys follow the direction on screen: with right-to-left, Right at 0.5 and a keyStep of 0.1
    // gives 0.4, and the handle still moves right.
    if (Reversed()) sign = -sign;
    SetValue(value + sign * keyStep);
    // True even at an end of the range, so the selection doesn't jump away there.
    return true;
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
    if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    value = std::clamp(value, 0.0f, 1.0f);
    UpdateVisuals();
}

void Slider::Update() {
    // Catches writes made straight to the field, such as 1.5, which becomes 1 without notifying
    // listeners.
    if (value != m_shown) SetValueWithoutNotify(value);
    Selectable::Update();
}

using SliderDirection = Slider::Direction;
TRICKSTEP_REGISTER_ENUM(SliderDirection, {{"LeftToRight", Slider::Direction::LeftToRight},
                                          {"RightToLeft", Slider::Direction::RightToLeft},
                                          {"BottomToTop", Slider::Direction::BottomToTop},
                                          {"TopToBottom", Slider::Direction::TopToBottom}});

TRICKSTEP_REGISTER_COMPONENT(Slider) {
    type.Base<Selectable>()
        .Field("value", &Slider::value)
        .Field("direction", &Slider::direction)
        .Field("keyStep", &Slider::keyStep)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

}  // namespace engine
