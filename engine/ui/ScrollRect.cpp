#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Slower than this (canvas units a second) a glide has stopped.
constexpr float REST_SPEED = 1.0f;
// How much of a frame's drag speed the glide's speed takes on.
constexpr float DRAG_SPEED_BLEND = 0.5f;

bool IsInside(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o == &ancestor) return true;
    }
    return false;
}

}  // namespace

RectTransform* ScrollRect::viewportRect() const {
    if (RectTransform* view = viewport.Get()) return view;
    return rectTransform();
}

ScrollRect* ScrollRect::Enclosing(const GameObject& object) {
    for (GameObject* o = object.parent(); o; o = o->parent()) {
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
            return scroll;
    }
    return nullptr;
}

float ScrollRect::Scale() const {
    const RectTransform* view = viewportRect();
    const Canvas* canvas = view ? view->canvas() : nullptr;
    return canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 0.0f;
}

glm::vec2 ScrollRect::ScrollBy(glm::vec2 delta) {
    RectTransform* view = viewportRect();
    RectTransform* moving = content.Get();
    const float scale = Scale();
    if (!view || !moving || !moving->laidOut() || scale <= 0) return glm::vec2(0.0f);
    if (m_movedPass != Canvas::layoutPass(world())) {
        m_moved = glm::vec2(0.0f);
        m_movedPass = Canvas::layoutPass(world());
    }
    // How far the content reaches past each edge of the view now, in canvas units.
    const RectF& v = view->screenRect();
    const RectF& c = moving->screenRect();
    const float above = (v.y - c.y) / scale + m_moved.y;
    const float below = ((c.y + c.h) - (v.y + v.h)) / scale - m_moved.y;
    const float left = (v.x - c.x) / scale - m_moved.x;
    const float right = ((c.x + c.w) - (v.x + v.w)) / scale + m_moved.x;
    // Content smaller than the view rests against its top and left edges.
    glm::vec2 move{0.0f};
    if (horizontal) move.x = std::clamp(delta.x, std::min(-right, left), left);
    if (vertical) move.y = std::clamp(delta.y, -above, std::max(-above, below));
    if (move == glm::vec2(0.0f)) return move;
    moving->anchoredPosition += move;
    m_moved += move;
    return move;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    m_dragging = true;
    m_velocity = glm::vec2(0.0f);
    m_draggedThisFrame = glm::vec2(0.0f);
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    const float scale = Scale();
    if (scale <= 0) return;
    // Window pixels are y down; canvas units y up.
    m_draggedThisFrame += ScrollBy(glm::vec2(event.delta.x, -event.delta.y) / scale);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    m_dragging = false;
    if (!inertia) m_velocity = glm::vec2(0.0f);
}

void ScrollRect::OnScroll(const PointerEventData& event) {
    m_velocity = glm::vec2(0.0f);
    // The wheel turned away from the user shows what is above: the content moves down.
    glm::vec2 notches = event.scrollDelta;
    if (!vertical && notches.x == 0) notches.x = -notches.y;
    ScrollBy(glm::vec2(-notches.x, -notches.y) * scrollSensitivity);
}

void ScrollRect::Reveal(const RectTransform& entry) {
    const RectTransform* view = viewportRect();
    const float scale = Scale();
    if (!view || !entry.laidOut() || scale <= 0) return;
    if (m_movedPass != Canvas::layoutPass(world())) m_moved = glm::vec2(0.0f);
    const RectF& v = view->screenRect();
    RectF e = entry.screenRect();
    e.x += m_moved.x * scale;
    e.y -= m_moved.y * scale;
    const float margin = revealMargin * scale;
    glm::vec2 move{0.0f};
    // Gaps between the entry and each edge of the view, in pixels; the top and left win when
    // the entry is bigger than the view.
    if (const float bottomGap = (v.y + v.h) - (e.y + e.h); bottomGap < margin)
        move.y = (margin - bottomGap) / scale;
    if (const float topGap = e.y - v.y; topGap < margin) move.y = -(margin - topGap) / scale;
    if (const float rightGap = (v.x + v.w) - (e.x + e.w); rightGap < margin)
        move.x = -(margin - rightGap) / scale;
    if (const float leftGap = e.x - v.x; leftGap < margin) move.x = (margin - leftGap) / scale;
    ScrollBy(move);
}

void ScrollRect::Update() {
    const float dt = world().time().unscaledDeltaTime();
    if (m_dragging) {
        if (dt > 0) m_velocity += (m_draggedThisFrame / dt - m_velocity) * DRAG_SPEED_BLEND;
        m_draggedThisFrame = glm::vec2(0.0f);
    } else if (m_velocity != glm::vec2(0.0f)) {
        const glm::vec2 wanted = m_velocity * dt;
        const glm::vec2 moved = ScrollBy(wanted);
        // An end stops the glide along that axis.
        if (std::abs(moved.x) < std::abs(wanted.x)) m_velocity.x = 0;
        if (std::abs(moved.y) < std::abs(wanted.y)) m_velocity.y = 0;
        m_velocity *= std::pow(decelerationRate, dt);
        if (glm::length(m_velocity) < REST_SPEED) m_velocity = glm::vec2(0.0f);
    }

    // Keys and pads reach entries out of sight; the view follows them.
    const EventSystem* events = EventSystem::Of(world());
    GameObject* focused = events && events->focusVisible() ? events->selected() : nullptr;
    if (focused == m_revealed.Get()) return;
    m_revealed = focused;
    const RectTransform* entry = focused ? focused->GetComponent<RectTransform>() : nullptr;
    if (!entry || !content || !IsInside(*focused, *content->gameObject())) return;
    m_velocity = glm::vec2(0.0f);
    Reveal(*entry);
}

TRICKSTEP_REGISTER_COMPONENT(ScrollRect) {
    type.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("revealMargin", &ScrollRect::revealMargin);
}

}  // namespace engine
