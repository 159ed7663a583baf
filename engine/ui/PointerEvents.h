#pragma once

#include <glm/glm.hpp>

namespace engine {

class GameObject;

// The mouse is pointer -1 and keeps hovering between presses; touches (and scripted clicks) use
// their own ids and only hover while pressed.
inline constexpr int MOUSE_POINTER_ID = -1;

// What a handler is told about a pointer. Positions are window pixels, y down.
struct PointerEventData {
    int pointerId = MOUSE_POINTER_ID;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    GameObject* pointerEnter = nullptr;  // what the pointer is over now (the raycast hit)
    GameObject* pointerPress = nullptr;  // the object that took the press, while pressed
    glm::vec2 scrollDelta{0.0f};         // wheel notches, y up (away from the user), x right
};

enum class MoveDirection { Left, Up, Right, Down };

// Components implement the handlers they care about. Down, up, click, drag, submit and cancel go
// to the first object from the hit upwards that has a handler for them (a label inside a button
// clicks the button); enter and exit go to every object along the hovered chain.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

// Sent when down and up landed on the same handler.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

// Moves of a pressed pointer, sent to the drag handler found at the press. A drag handler above
// the pressed control (a scroll view behind its entries) takes over only once the pointer has
// moved DRAG_THRESHOLD pixels, and then the press ends without a click; the pressed control's
// own drag (a slider) starts at once. Begin comes before the first drag, end after the last.
inline constexpr float DRAG_THRESHOLD = 10.0f;

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

// The mouse wheel, sent to the first handler from the object under the mouse upwards.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& event) = 0;
};

// Keyboard and gamepad: sent to the selected object.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel() = 0;
};

}  // namespace engine
