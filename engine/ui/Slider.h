#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A 0..1 value set by pressing or dragging along the slider, or by left/right (up/down for a
// vertical one) while it is selected. The fill's anchors span 0..value and the handle's
// anchors sit at value, along the slider's direction; the pointer is measured across the
// handle's parent (else the fill's parent, else the slider itself).
class Slider final : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Set it through SetValue to be told; a direct write is shown but not announced.
    float value = 0.0f;
    Direction direction = Direction::LeftToRight;
    // One keyboard or gamepad step.
    float keyStep = 0.1f;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Data-bound calls, given the new value; then `valueChanged` for code.
    CallList onValueChanged{CallArgument::Float};
    Event<float> valueChanged;

    // Clamps to 0..1; announces the value when it changed.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);

    bool OnMove(MoveDirection move) override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEnable() override;
    void Update() override;

private:
    bool Vertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }
    bool Reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    void SetFromPointer(glm::vec2 position);
    void UpdateVisuals();

    float m_shown = -1.0f;
};

}  // namespace engine
