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

// Moves of a pressed pointer, sent to the drag handler found at the press.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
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
