#pragma once

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class RectTransform;

// A scroll view: `content` (a child of the viewport, usually a list that sizes itself to its
// entries) moves inside `viewport` (this object's box when empty; a Mask on it clips the
// content). Dragging it, turning the mouse wheel over it, or moving the keyboard and pad focus
// onto an entry out of sight scrolls it; the content's ends never come inside the view, and a
// released drag glides to a stop. Moves are in canvas units: nothing between the canvas and the
// content may be scaled.
class ScrollRect final : public UIBehaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    // Canvas units per notch of the mouse wheel.
    float scrollSensitivity = 90.0f;
    // A released drag keeps going and keeps decelerationRate of its speed after a second.
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Canvas units left between a focused entry and the edge of the view.
    float revealMargin = 24.0f;

    // Moves the content by `delta` canvas units (y up) as far as its ends allow; the move made.
    glm::vec2 ScrollBy(glm::vec2 delta);
    RectTransform* viewportRect() const;
    // The nearest enabled scroll view above `object`, or null.
    static ScrollRect* Enclosing(const GameObject& object);

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;
    void OnScroll(const PointerEventData& event) override;
    void Update() override;

private:
    float Scale() const;
    // Brings an entry that took the keyboard and pad focus inside the view.
    void Reveal(const RectTransform& entry);

    glm::vec2 m_velocity{0.0f};
    glm::vec2 m_draggedThisFrame{0.0f};
    bool m_dragging = false;
    Ref<GameObject> m_revealed;
    // Moves since the layout pass `m_movedPass`, whose boxes do not show them yet.
    glm::vec2 m_moved{0.0f};
    unsigned m_movedPass = 0;
};

}  // namespace engine
