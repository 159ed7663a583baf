/*
 * Answers questions about a UI box from what the canvas stored at its last layout, and edits the
 * anchors and sizes that the next layout reads. The setters touch only those inputs, so size() and
 * the screen queries keep describing the old box until another pass runs. UI components on the
 * same object sit in one slot per role, which Attach fills, Detach empties and the typed accessors
 * read.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiState.h"

namespace engine {

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

// Solves size = anchor span * parent size + sizeDelta for sizeDelta, using the nearest ancestor
// that has a box. A 300-wide box stretched across a 400-wide parent gets sizeDelta.x = -100. With
// both anchors at one point the span is zero and the parent's size drops out.
void RectTransform::SetSize(glm::vec2 size) {
    glm::vec2 parentSize{0.0f};
    for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
        if (auto* rect = p->GetComponent<RectTransform>()) {
            parentSize = rect->size();
            break;
        }
    }
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

bool RectTransform::laidOut() const {
    return m_laidOutIn && m_pass == m_laidOutIn->layoutPass;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 point) const {
    if (!laidOut()) return false;
    const RectF& b = m_screenRect;
    // The bounding box is a cheap first test that spares distant points the matrix inverse.
    if (point.x < b.x || point.x > b.x + b.w || point.y < b.y || point.y > b.y + b.h) return false;
    // The point is taken into the box's own space, so scaled and turned boxes hit exactly.
    const glm::mat3 toLocal = glm::inverse(m_localToScreen);
    const glm::vec3 local = toLocal * glm::vec3(point, 1.0f);
    const RectF& r = m_localRect;
    const bool inside = local.x >= r.x && local.x <= r.x + r.w && local.y >= r.y && local.y <= r.y + r.h;
    if (!inside) return false;
    if (!m_clipped) return true;
    // The clip rectangle is in window pixels, so it is tested against the original point, not the
    // local one.
    return point.x >= m_clipRect.x && point.x <= m_clipRect.x + m_clipRect.w && point.y >= m_clipRect.y &&
           point.y <= m_clipRect.y + m_clipRect.h;
}

// The result is not clamped: a point left of the box gives a negative x. With r.x = -50 and r.w =
// 100, a local x of 25 gives 0.75. A side of zero length gives 0 instead of a division by zero.
glm::vec2 RectTransform::ScreenToNormalized(glm::vec2 point) const {
    const glm::vec3 local = glm::inverse(m_localToScreen) * glm::vec3(point, 1.0f);
    const RectF& r = m_localRect;
    return {r.w != 0 ? (local.x - r.x) / r.w : 0.0f, r.h != 0 ? (local.y - r.y) / r.h : 0.0f};
}

RectTransform* RectTransform::Of(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return rect;
    return object.AddComponent<RectTransform>();
}

Graphic* RectTransform::graphic() const {
    return Part<Graphic>(UIRole::Graphic);
}
Selectable* RectTransform::selectable() const {
    return Part<Selectable>(UIRole::Selectable);
}
CanvasGroup* RectTransform::canvasGroup() const {
    return Part<CanvasGroup>(UIRole::CanvasGroup);
}
Mask* RectTransform::mask() const {
    return Part<Mask>(UIRole::Mask);
}
GridLayoutGroup* RectTransform::layoutGroup() const {
    return Part<GridLayoutGroup>(UIRole::LayoutGroup);
}

bool RectTransform::HiddenByOwnCanvas() const {
    const Canvas* own = Part<Canvas>(UIRole::Canvas);
    return own && !own->enabled();
}

void RectTransform::Attach(UIBehaviour& component) {
    const UIRole role = component.role();
    if (role == UIRole::None) return;
    UIBehaviour*& part = m_parts[static_cast<std::size_t>(role)];
    // The first component to claim a role keeps it; a later one with the same role is ignored.
    if (!part) part = &component;
}

// Slots are matched by address, so removing a component that never got its slot leaves the holder
// in place.
void RectTransform::Detach(UIBehaviour& component) {
    for (UIBehaviour*& part : m_parts)
        if (part == &component) part = nullptr;
}

TRICKSTEP_REGISTER_COMPONENT(RectTransform) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
