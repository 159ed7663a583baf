/*
 * Works out the state of a control from its pointer, selection and flash flags, and shows it as a
 * tint on a graphic. Event handlers only set flags; Update then runs the flash timer and lets
 * ApplyTint turn the current state into a colour that fades in over several frames. Enabled
 * controls list themselves in the world's UiState, which is where AllActive reads them. A subclass
 * that overrides OnEnable, OnDisable or Update has to call the base version to keep the listing
 * and the tint working.
 */
#include "engine/ui/Selectable.h"
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

constexpr const char* DEFAULT_FOCUS_SPRITE = "UIFocusRing";

}  // namespace

// The cached list holds as long as the world's hierarchy version stands still. Switched-off groups
// are listed too, since IsInteractable checks their state on each call and toggling one therefore
// needs no rebuild.
const std::vector<const CanvasGroup*>& Selectable::Groups() const {
    const World* world = gameObject()->worldOrNull();
    if (world && m_groupsVersion == world->hierarchyVersion()) return m_groups;
    m_groupsVersion = world ? world->hierarchyVersion() : 0;
    m_groups.clear();
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        if (const CanvasGroup* group = o->GetComponent<CanvasGroup>()) m_groups.push_back(group);
    }
    return m_groups;
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const CanvasGroup* group : Groups()) {
        // A switched-off group counts for nothing, so its ignoreParentGroups does not end the walk
        // either.
        if (!group->isActiveAndEnabled()) continue;
        if (!group->interactable) return false;
        // The group's own verdict is taken before the walk stops, so ignoring parents shields only
        // from the groups further up.
        if (group->ignoreParentGroups) break;
    }
    return true;
}

Selectable::State Selectable::currentState() const {
    // Between layouts the groups' verdict of the latest pass stands; the walk is for objects the
    // layout has not reached yet.
    const RectTransform* rect = rectTransform();
    const bool usable =
        rect && rect->laidOut() ? interactable && rect->groupInteractable() : IsInteractable();
    if (!usable) return State::Disabled;
    // The order of these tests is the priority of the states: pressed beats selected, which beats
    // highlighted. A held press shows only while the pointer is inside, so sliding off the control
    // drops the pressed look and sliding back restores it.
    if ((m_pointerDown && m_pointerInside) || m_flash > 0) return State::Pressed;
    if (m_selected) return State::Selected;
    if (m_pointerInside) return State::Highlighted;
    return State::Normal;
}

// Only asks the event system; m_selected changes in OnSelect and OnDeselect. Without an event
// system nothing happens.
void Selectable::Select() {
    if (EventSystem* events = EventSystem::Of(world())) events->SetSelected(gameObject());
}

bool Selectable::OnMove(MoveDirection) {
    return false;
}

// An explicit targetGraphic wins over the graphic on this object. The result may be null, so
// callers check it.
Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    const RectTransform* rect = rectTransform();
    return rect ? rect->graphic() : nullptr;
}

Color Selectable::TintFor(State state) const {
    Color c;
    switch (state) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Selected:
            c = colors.selectedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    // The multiplier scales alpha as well, and each channel is capped at 1: an alpha of 0.5 with a
    // multiplier of 3 becomes 1, not 1.5.
    const float m = colors.colorMultiplier;
    return {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f),
            std::min(c.a * m, 1.0f)};
}

void Selectable::ApplyTint(bool instant) {
    if (transition != Transition::ColorTint) return;
    const Color wanted = TintFor(currentState());
    if (!m_hasTint || instant) {
        m_tint = m_tintFrom = m_tintTo = wanted;
        m_fade = 1;
        m_hasTint = true;
    } else if (!(wanted == m_tintTo)) {
        // A change in mid-fade starts from the tint now on show, not from the old goal, so the
        // colour doesn't jump.
        m_tintFrom = m_tint;
        m_tintTo = wanted;
        m_fade = 0;
    }
    if (m_fade < 1) {
        const float duration = colors.fadeDuration;
        // A duration of zero finishes the fade at once and avoids the division.
        m_fade = duration > 0 ? std::min(1.0f, m_fade + world().time().unscaledDeltaTime() / duration) : 1.0f;
        m_tint = Lerp(m_tintFrom, m_tintTo, m_fade);
    }
    if (Graphic* target = Target()) target->SetTint(m_tint);
}

void Selectable::DrawFocus(Renderer& renderer) const {
    const Graphic* graphic = Target();
    const RectTransform* rect =
        graphic && graphic->rectTransform() ? graphic->rectTransform() : rectTransform();
    if (!rect || !rect->laidOut()) return;
    const float pad = focusFrame.padding;
    const RectF& box = rect->localRect();
    // Own space is y up; the picture's top-left goes to the frame's top-left.
    const RectF frame{box.x - pad, box.y + box.h + pad, box.w + 2 * pad, -(box.h + 2 * pad)};
    // The group alpha is multiplied in so that the frame fades together with its panel.
    const Color color = focusFrame.color.WithAlpha(focusFrame.color.a * rect->groupAlpha());
    const glm::mat3& toScreen = rect->localToScreen();
    const Sprite sprite =
        focusFrame.sprite ? focusFrame.sprite : world().sprites().Find(DEFAULT_FOCUS_SPRITE);
    if (sprite) {
        DrawStyle style;
        style.color = color;
        renderer.DrawSpriteSliced(sprite, toScreen, frame, style);
        return;
    }
    // Without a sprite, four quads form the outline. Heights stay negative as in the frame, so the
    // lower strip starts at bottom + t and ends on the bottom edge.
    const float t = focusFrame.thickness;
    const float left = frame.x, right = frame.x + frame.w, top = frame.y, bottom = top + frame.h;
    renderer.FillQuad(toScreen, {left, top, frame.w, -t}, color);
    renderer.FillQuad(toScreen, {left, bottom + t, frame.w, -t}, color);
    renderer.FillQuad(toScreen, {left, top, t, frame.h}, color);
    renderer.FillQuad(toScreen, {right - t, top, t, frame.h}, color);
}

// This is the live list, which OnEnable and OnDisable change; a caller that may switch controls on
// or off while iterating needs a copy.
const std::vector<Selectable*>& Selectable::AllActive(World& world) {
    return UiState::Of(world).activeSelectables;
}

void Selectable::OnEnable() {
    UiState::Of(world()).activeSelectables.push_back(this);
    // Instant, so a control appears in its present state instead of fading from an old tint.
    ApplyTint(true);
}

void Selectable::OnDisable() {
    std::erase(UiState::Of(world()).activeSelectables, this);
    // Cleared so that a control disabled in mid-press doesn't come back looking pressed or
    // highlighted.
    m_pointerInside = false;
    m_pointerDown = false;
    m_flash = 0;
}

void Selectable::Update() {
    // The timer may end slightly below zero, which is why it is tested with > 0. It runs before
    // the tint so that an expired flash shows in the same frame.
    if (m_flash > 0) m_flash -= world().time().unscaledDeltaTime();
    ApplyTint(false);
}

void Selectable::FlashPressed() {
    // Lasts at least as long as the fade, so the pressed tint is reached before the state turns
    // back: a fadeDuration of 0.3 holds for 0.3 seconds, one of 0 for 0.1.
    m_flash = std::max(colors.fadeDuration, 0.1f);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    m_pointerInside = true;
}

void Selectable::OnPointerExit(const PointerEventData&) {
    m_pointerInside = false;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    m_pointerDown = true;
    Select();
}

// Unlike the press, the release is taken without asking IsInteractable, so a control disabled
// while held still lets go.
void Selectable::OnPointerUp(const PointerEventData&) {
    m_pointerDown = false;
}

void Selectable::OnSelect() {
    m_selected = true;
}

void Selectable::OnDeselect() {
    m_selected = false;
}

TRICKSTEP_REGISTER_RECORD(FocusFrame) {
    type.Field("sprite", &FocusFrame::sprite)
        .Field("color", &FocusFrame::color)
        .Field("padding", &FocusFrame::padding)
        .Field("thickness", &FocusFrame::thickness);
}

TRICKSTEP_REGISTER_RECORD(ColorBlock) {
    type.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

using SelectableTransition = Selectable::Transition;
TRICKSTEP_REGISTER_ENUM(SelectableTransition, {{"None", Selectable::Transition::None},
                                               {"ColorTint", Selectable::Transition::ColorTint}});

TRICKSTEP_REGISTER_COMPONENT(Selectable) {
    type.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("focusFrame", &Selectable::focusFrame)
        .Field("targetGraphic", &Selectable::targetGraphic);
}

}  // namespace engine
