/*
 * Turns pointer positions, press states, wheel notches and move, submit and cancel commands into
 * handler calls on game objects, and keeps track of which object holds the focus. Pointer input
 * lays out the canvases, raycasts their draw lists from the top down and then drives hover, press,
 * drag and release from the state kept in that pointer's slot. Directional input starts from the
 * selected object and picks a neighbour by the laid-out boxes, testing candidates with the same
 * raycast. RefreshHover and UpdateFocus do not lay out anything themselves, so they work on the
 * boxes of the latest layout. Handlers may destroy objects or change the selection, which is why
 * state kept between calls is held in Refs and re-read after handlers have run.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <limits>

#include "engine/core/CachedCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// The accessors below return references, so without a world they need empty lists that outlive the
// call.
const std::vector<Canvas*> NO_CANVASES;
const std::vector<Selectable*> NO_SELECTABLES;

// Calls `fn` on every live handler H of one object; false when it has none. `inactiveToo` lets
// a deselect reach a control that was switched off while selected.
template <typename H, typename Fn>
bool ExecuteOn(GameObject* object, const char* hook, Fn&& fn, bool inactiveToo = false) {
    // Null is accepted so that callers can pass on the result of a search that found nothing.
    if (!object || object->IsDestroyed()) return false;
    bool found = false;
    // Handlers may add components; the list is walked by index and re-read every step.
    for (std::size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (c->IsDestroyed() || !(inactiveToo || c->isActiveAndEnabled())) continue;
        auto* handler = CachedCast<H>(c);
        if (!handler) continue;
        // Set before the call: true means that a handler was there, not that it did anything with
        // the event.
        found = true;
        if (World* world = object->worldOrNull()) {
            world->Guard(*c, hook, [&] { fn(*handler); });
        } else {
            fn(*handler);
        }
        // The handler may have destroyed its own object; the remaining components then get no
        // call.
        if (object->IsDestroyed()) break;
    }
    return found;
}

// Applies the same test as ExecuteOn without `inactiveToo`, so an object found through this has a
// handler that ExecuteOn will call as long as nothing changes in between.
template <typename H>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!c->IsDestroyed() && c->isActiveAndEnabled() && CachedCast<H>(c.get())) return true;
    }
    return false;
}

// The first object from `start` upwards with a handler H.
template <typename H>
GameObject* FindHandler(GameObject* start) {
    // The start object counts too. An object whose only handler is disabled is passed over and the
    // search goes on to its parent.
    for (GameObject* o = start; o; o = o->parent()) {
        if (!o->IsDestroyed() && HasHandler<H>(*o)) return o;
    }
    return nullptr;
}

// Screen y grows downwards, so Up is negative.
glm::vec2 DirectionVector(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::Left:
            return {-1.0f, 0.0f};
        case MoveDirection::Right:
            return {1.0f, 0.0f};
        case MoveDirection::Up:
            return {0.0f, -1.0f};
        case MoveDirection::Down:
            return {0.0f, 1.0f};
    }
    // Reached only by a value outside the enumerators. The zero vector makes every `along` in
    // FindSelectable zero, so such a move finds nothing.
    return {0.0f, 0.0f};
}

// All four edges count as inside.
bool Contains(const RectF& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// A null `object` gives false, so a raycast that hit nothing never counts as a match.
bool IsSelfOrAncestor(const GameObject* ancestor, const GameObject* object) {
    for (const GameObject* o = object; o; o = o->parent()) {
        if (o == ancestor) return true;
    }
    return false;
}

}  // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

// Null when the world has no UI system.
EventSystem* EventSystem::Of(World& world) {
    UISystem* ui = world.FindSubsystem<UISystem>();
    return ui ? &ui->events() : nullptr;
}

void EventSystem::LayoutCanvases() const {
    if (m_world) Canvas::LayoutAll(*m_world);
}

const std::vector<Canvas*>& EventSystem::RootCanvases() const {
    return m_world ? Canvas::RootCanvases(*m_world) : NO_CANVASES;
}

unsigned EventSystem::LayoutPass() const {
    return m_world ? Canvas::layoutPass(*m_world) : 0;
}

const std::vector<Selectable*>& EventSystem::Selectables() const {
    return m_world ? Selectable::AllActive(*m_world) : NO_SELECTABLES;
}

GameObject* EventSystem::ClickTargetOf(GameObject* object) {
    return FindHandler<IPointerClickHandler>(object);
}

// Adds a slot the first time an id is seen. ReleasePointer only clears `known` and leaves the slot
// in place, so an id that comes back finds its old one.
EventSystem::Pointer& EventSystem::Slot(int pointerId) {
    for (Pointer& p : m_pointers) {
        if (p.id == pointerId) return p;
    }
    Pointer& p = m_pointers.emplace_back();
    p.id = pointerId;
    return p;
}

const EventSystem::Pointer* EventSystem::FindSlot(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        if (p.id == pointerId) return &p;
    }
    return nullptr;
}

// Null for a pointer that was never seen or has been released, and also when the object hit was
// destroyed or switched off after the raycast.
GameObject* EventSystem::hovered(int pointerId) const {
    const Pointer* p = FindSlot(pointerId);
    if (!p || !p->known) return nullptr;
    GameObject* hit = p->hit.Get();
    return hit && hit->activeInHierarchy() ? hit : nullptr;
}

// Lays out first, so the answer fits the current state of the scene. Code that has already laid
// out calls RaycastLaidOut directly, since one navigation step can need many raycasts.
GameObject* EventSystem::Raycast(glm::vec2 position) {
    LayoutCanvases();
    return RaycastLaidOut(position);
}

// Canvases and their graphics are listed bottom first, so both loops run backwards and the first
// match is the topmost. The test `i-- > 0` compares before it decrements, which keeps the unsigned
// index from wrapping on an empty list.
GameObject* EventSystem::RaycastLaidOut(glm::vec2 position) const {
    const auto& roots = RootCanvases();
    for (std::size_t i = roots.size(); i-- > 0;) {
        const auto& graphics = roots[i]->drawList();
        for (std::size_t j = graphics.size(); j-- > 0;) {
            const Graphic* g = graphics[j];
            // The list dates from the latest layout and handlers may have run since, so the state
            // is checked again here. A graphic that fails a test is skipped and does not end the
            // search: whatever lies below it can still be hit.
            if (g->IsDestroyed() || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            const RectTransform* rect = g->rectTransform();
            if (!rect || !rect->groupBlocksRaycasts()) continue;
            if (rect->ContainsScreenPoint(position)) return g->gameObject();
        }
    }
    return nullptr;
}

// The delta is passed in because the slot's position has already been overwritten by the time the
// event is built. `pointerEnter` is the graphic's own object, not the ancestor that handles the
// event.
PointerEventData EventSystem::EventFor(const Pointer& pointer, glm::vec2 delta) const {
    PointerEventData event;
    event.pointerId = pointer.id;
    event.position = pointer.position;
    event.delta = delta;
    event.pressPosition = pointer.pressPosition;
    event.pointerEnter = pointer.hit.Get();
    event.pointerPress = pointer.press.Get();
    return event;
}

// Takes the current state of the button, not its changes: comparing `pressed` with the slot's
// value from the previous call tells press, hold and release apart. A touch that goes down, moves
// and lifts gives enter, down, drag, up, end drag, click and exit, as far as handlers exist and
// the drag rules let them through.
void EventSystem::ProcessPointer(int pointerId, glm::vec2 position, bool pressed) {
    LayoutCanvases();
    Pointer& pointer = Slot(pointerId);
    // The first report after the pointer appears has no earlier position to measure from, so it
    // counts as no movement.
    const glm::vec2 delta = pointer.known ? position - pointer.position : glm::vec2(0.0f);
    pointer.known = true;
    pointer.position = position;
    GameObject* hit = RaycastLaidOut(position);
    // Stored before EventFor, which copies the hit from the slot into the event.
    pointer.hit = hit;
    PointerEventData event = EventFor(pointer, delta);

    // A touch only hovers while it is down; its exit comes after its up and click.
    const bool mouse = pointerId == MOUSE_POINTER_ID;
    // `pointer.pressed` still holds the previous call's state here, so the call that lifts a touch
    // also updates the hover before the release is handled.
    if (mouse || pressed || pointer.pressed) UpdateHover(pointer, hit, event);

    // From here on the hit is read through its Ref: handlers may have destroyed it.
    if (pressed && !pointer.pressed) {
        Press(pointer, event);
    } else if (pressed && pointer.pressed) {
        // Holding still sends no drag events.
        if (delta != glm::vec2(0.0f)) Drag(pointer, event);
    } else if (!pressed && pointer.pressed) {
        Release(pointer, event, true);
    }
    if (!mouse && !pressed) UpdateHover(pointer, nullptr, event);
}

// Two cases start a drag. If the pressed object handles drags itself, the first movement starts it
// and the press stays, so a click may still follow. If the drag handler is another object, the
// pointer must first travel DRAG_THRESHOLD from where it went down: from (100, 100) to (106, 108)
// counts as 10, however many small moves it took.
void EventSystem::Drag(Pointer& pointer, PointerEventData& event) {
    GameObject* drag = pointer.drag.Get();
    if (!drag) return;
    if (!pointer.dragging) {
        if (drag != pointer.press.Get()) {
            if (glm::distance(pointer.position, pointer.pressPosition) < DRAG_THRESHOLD) return;
            // A scroll view behind the pressed entry takes the pointer over: the entry lets go
            // without a click.
            GameObject* press = pointer.press.Get();
            // Cleared before OnPointerUp runs, so Release later finds neither a press to end a
            // second time nor a target to click.
            pointer.press.Reset();
            pointer.clickTarget.Reset();
            event.pointerPress = nullptr;
            ExecuteOn<IPointerUpHandler>(press, "OnPointerUp",
                                         [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
        }
        pointer.dragging = true;
        ExecuteOn<IBeginDragHandler>(drag, "OnBeginDrag",
                                     [&](IBeginDragHandler& h) { h.OnBeginDrag(event); });
    }
    // Read from the Ref again because OnBeginDrag may have destroyed the object. The call that
    // begins a drag also sends its first OnDrag.
    ExecuteOn<IDragHandler>(pointer.drag.Get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(event); });
}

// The wheel acts on whatever lies under the mouse's last reported position, and the nearest scroll
// handler upwards from there gets the event. Notches that arrive before any position is known are
// dropped.
void EventSystem::ProcessScroll(glm::vec2 notches) {
    LayoutCanvases();
    Pointer& mouse = Slot(MOUSE_POINTER_ID);
    if (!mouse.known) return;
    GameObject* target = FindHandler<IScrollHandler>(RaycastLaidOut(mouse.position));
    if (!target) return;
    PointerEventData event = EventFor(mouse, glm::vec2(0.0f));
    event.scrollDelta = notches;
    ExecuteOn<IScrollHandler>(target, "OnScroll", [&](IScrollHandler& h) { h.OnScroll(event); });
}

// Ends a pointer without a click: a held press gets its up and end of drag, then everything
// hovered gets its exit. The event is built before the hit is reset, so the handlers still see the
// object that was under the pointer.
void EventSystem::ReleasePointer(int pointerId) {
    Pointer& pointer = Slot(pointerId);
    if (!pointer.known) return;
    PointerEventData event = EventFor(pointer, glm::vec2(0.0f));
    pointer.hit.Reset();
    if (pointer.pressed) Release(pointer, event, false);
    UpdateHover(pointer, nullptr, event);
    pointer.known = false;
}

// Repeats the raycast at the mouse's last position, for when the UI moves, opens or closes under a
// mouse that stands still. Touches are left out because they hover only while down.
void EventSystem::RefreshHover() {
    Pointer* mouse = nullptr;
    for (Pointer& p : m_pointers) {
        if (p.id == MOUSE_POINTER_ID && p.known) mouse = &p;
    }
    if (!mouse) return;
    GameObject* hit = RaycastLaidOut(mouse->position);
    // An unchanged hit needs no work, with one exception. When the hovered button is destroyed and
    // nothing lies there now, both sides are null, yet its panel may still be in the hovered chain
    // and has to get its exit.
    if (hit == mouse->hit.Get() && (hit || mouse->hoveredChain.empty())) return;
    mouse->hit = hit;
    UpdateHover(*mouse, hit, EventFor(*mouse, glm::vec2(0.0f)));
}

// The hovered chain is the hit object and all its ancestors. Only the difference between the old
// and the new chain gets events: moving from one button to another in the same panel sends an exit
// to the first and an enter to the second, and the panel hears nothing. A null `hit` makes the new
// chain empty, so everything hovered gets an exit.
void EventSystem::UpdateHover(Pointer& pointer, GameObject* hit, const PointerEventData& event) {
    m_chainScratch.clear();
    for (GameObject* o = hit; o; o = o->parent()) m_chainScratch.emplace_back(o);

    auto inNew = [&](const GameObject* o) {
        for (const Ref<GameObject>& r : m_chainScratch) {
            if (r.Get() == o) return true;
        }
        return false;
    };
    auto inOld = [&](const GameObject* o) {
        for (const Ref<GameObject>& r : pointer.hoveredChain) {
            if (r.Get() == o) return true;
        }
        return false;
    };
    // Exits first, leaf to root, then enters, leaf to root.
    for (const Ref<GameObject>& r : pointer.hoveredChain) {
        GameObject* o = r.Get();
        if (o && !inNew(o)) {
            ExecuteOn<IPointerExitHandler>(o, "OnPointerExit",
                                           [&](IPointerExitHandler& h) { h.OnPointerExit(event); });
        }
    }
    // Entries are Refs, so an object that an exit handler has just destroyed reads as null and
    // gets no enter.
    for (const Ref<GameObject>& r : m_chainScratch) {
        GameObject* o = r.Get();
        if (o && !inOld(o)) {
            ExecuteOn<IPointerEnterHandler>(o, "OnPointerEnter",
                                            [&](IPointerEnterHandler& h) { h.OnPointerEnter(event); });
        }
    }
    // The old chain is replaced only now because `inOld` reads it during the enter loop.
    pointer.hoveredChain.resize(m_chainScratch.size());
    for (std::size_t i = 0; i < m_chainScratch.size(); ++i) pointer.hoveredChain[i] = m_chainScratch[i];
}

// Fixes the targets for the whole press: Drag and Release work with the objects chosen here,
// wherever the pointer goes afterwards.
void EventSystem::Press(Pointer& pointer, PointerEventData& event) {
    pointer.pressed = true;
    pointer.pressPosition = pointer.position;
    event.pressPosition = pointer.position;
    // UpdateFocus reads this to tell a focus dropped by a pointer press from one that was lost.
    m_focusVisible = false;

    // Pressing outside the selected control deselects it. The search runs upwards, so a press on a
    // label inside the control keeps it selected. A press on empty space gives null and clears the
    // selection.
    if (FindHandler<ISelectHandler>(pointer.hit.Get()) != m_selected.Get()) SetSelected(nullptr);

    // Read only after SetSelected, whose handlers may have destroyed the object that was hit.
    GameObject* hit = pointer.hit.Get();
    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    GameObject* click = FindHandler<IPointerClickHandler>(hit);
    // Falls back to the click handler so that a control without a down handler still gets its up
    // event. The two can differ: a child that handles only the down inside a button becomes the
    // press, while the button stays the click target.
    pointer.press = down ? down : click;
    pointer.clickTarget = click;
    pointer.drag = FindHandler<IDragHandler>(hit);
    pointer.dragging = false;
    event.pointerPress = pointer.press.Get();
    ExecuteOn<IPointerDownHandler>(down, "OnPointerDown",
                                   [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
}

// Empties the slot before any handler runs, so handlers already find the pointer released. The
// order is up, end of drag, click.
void EventSystem::Release(Pointer& pointer, PointerEventData& event, bool click) {
    GameObject* press = pointer.press.Get();
    GameObject* clickTarget = pointer.clickTarget.Get();
    // OnEndDrag pairs with OnBeginDrag: a press that never turned into a drag sends neither.
    GameObject* drag = pointer.dragging ? pointer.drag.Get() : nullptr;
    pointer.pressed = false;
    pointer.dragging = false;
    pointer.press.Reset();
    pointer.clickTarget.Reset();
    pointer.drag.Reset();
    event.pointerPress = press;
    ExecuteOn<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
    ExecuteOn<IEndDragHandler>(drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(event); });
    if (!click || !clickTarget || clickTarget->IsDestroyed()) return;
    // The click counts only if the pointer is released over the control it went down on. Pressing
    // one button and letting go over another clicks neither, while letting go over the first one's
    // label still clicks it.
    if (FindHandler<IPointerClickHandler>(pointer.hit.Get()) != clickTarget) return;
    ExecuteOn<IPointerClickHandler>(clickTarget, "OnPointerClick",
                                    [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
}

// A call made from inside OnDeselect or OnSelect is dropped, not queued, so a handler cannot
// redirect the selection. `m_selected` changes before both calls, so they already see the new
// object. Null just deselects.
void EventSystem::SetSelected(GameObject* object) {
    if (m_selecting || m_selected.Get() == object) return;
    m_selecting = true;
    GameObject* previous = m_selected.Get();
    m_selected = object;
    ExecuteOn<IDeselectHandler>(
        previous, "OnDeselect", [](IDeselectHandler& h) { h.OnDeselect(); }, true);
    ExecuteOn<ISelectHandler>(object, "OnSelect", [](ISelectHandler& h) { h.OnSelect(); });
    m_selecting = false;
}

// Null when the selected object is inactive or its control is disabled, even though `m_selected`
// still refers to it.
Selectable* EventSystem::SelectedSelectable() const {
    GameObject* object = m_selected.Get();
    if (!object || !object->activeInHierarchy()) return nullptr;
    Selectable* s = object->GetComponent<Selectable>();
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

// Tells whether the user could use the control now: it is laid out, enabled and interactable, and
// a raycast at its centre lands on it or on one of its children. A dialog drawn over that centre
// makes it unreachable. Needs a current layout.
bool EventSystem::Reachable(const Selectable& selectable) const {
    const RectTransform* rect = selectable.rectTransform();
    if (!rect || !rect->laidOut() || !selectable.isActiveAndEnabled()) return false;
    if (!selectable.interactable || !rect->groupInteractable()) return false;
    const glm::vec2 centre = rect->screenCenter();
    if (IsSelfOrAncestor(selectable.gameObject(), RaycastLaidOut(centre))) return true;
    // An entry scrolled out of its scroll view's sight is reached by scrolling it into view.
    if (!rect->clipped() || Contains(rect->clipRect(), centre)) return false;
    // Only a centre outside the clip rectangle gets this far. If the centre is inside it and the
    // raycast still missed, something covers the entry and scrolling would not help.
    const ScrollRect* scroll = ScrollRect::Enclosing(*selectable.gameObject());
    return scroll && ViewReachable(*scroll);
}

// Remembers the answer for one scroll view. Each layout raises the pass number, so an answer from
// older boxes is not reused.
bool EventSystem::ViewReachable(const ScrollRect& scroll) const {
    // Asked for every entry of a long list in one move: one raycast per layout pass.
    if (m_viewCache.scroll.Get() == &scroll && m_viewCache.pass == LayoutPass()) return m_viewCache.reachable;
    const RectTransform* view = scroll.viewportRect();
    m_viewCache.scroll = &scroll;
    m_viewCache.pass = LayoutPass();
    m_viewCache.reachable = view && view->laidOut() &&
                            IsSelfOrAncestor(scroll.gameObject(), RaycastLaidOut(view->screenCenter()));
    return m_viewCache.reachable;
}

Selectable* EventSystem::UsableSelectable(GameObject* object) const {
    if (!object || !object->activeInHierarchy()) return nullptr;
    Selectable* s = object->GetComponent<Selectable>();
    return s && Reachable(*s) ? s : nullptr;
}

// Tries the top menu's own choice, then the system-wide `firstSelected`, then the reachable
// control nearest the top, with the leftmost winning a tie: (50, 10) beats (10, 40), and (10, 10)
// beats (50, 10).
Selectable* EventSystem::FirstSelectable() const {
    if (const FocusScope* scope = focusScope()) {
        if (Selectable* s = UsableSelectable(scope->firstSelected.Get())) return s;
    }
    if (GameObject* first = firstSelected.Get()) {
        Selectable* s = first->GetComponent<Selectable>();
        if (s && Reachable(*s)) return s;
    }
    Selectable* best = nullptr;
    for (Selectable* s : Selectables()) {
        const RectTransform* rect = s->rectTransform();
        if (!rect || !rect->laidOut()) continue;
        if (best) {
            const RectF& a = rect->screenRect();
            const RectF& b = best->rectTransform()->screenRect();
            if (!(a.y < b.y || (a.y == b.y && a.x < b.x))) continue;
        }
        // The raycast last: only a candidate that would win pays for it.
        if (Reachable(*s)) best = s;
    }
    return best;
}

// Scores each control by its distance and by how straight ahead it lies. For a move to the right,
// a centre 100 units straight ahead scores 100 / 10000 = 0.01, while one 50 ahead and 100 to the
// side scores 50 / 12500 = 0.004 and loses. Returns null when nothing reachable lies that way.
Selectable* EventSystem::FindSelectable(const Selectable* from, MoveDirection direction) const {
    const RectTransform* fromRect = from ? from->rectTransform() : nullptr;
    if (!fromRect || !fromRect->laidOut()) return nullptr;
    const glm::vec2 dir = DirectionVector(direction);
    const RectF& r = fromRect->screenRect();
    // Measured from the edge the move leaves by, so wide and tall controls pick neighbours
    // the way they look on screen.
    const glm::vec2 origin = fromRect->screenCenter() + dir * glm::vec2(r.w * 0.5f, r.h * 0.5f);
    // A move inside a scrolling list stays in it while the list goes on that way.
    const ScrollRect* list = ScrollRect::Enclosing(*from->gameObject());
    Selectable* best[2] = {nullptr, nullptr};  // outside the list, inside it
    float bestScore[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (Selectable* s : Selectables()) {
        const RectTransform* rect = s->rectTransform();
        if (s == from || !rect || !rect->laidOut()) continue;
        const glm::vec2 toward = rect->screenCenter() - origin;
        const float along = glm::dot(dir, toward);
        // Drops what lies behind or exactly beside the origin. It also keeps the divisor of the
        // score above zero.
        if (along <= 0) continue;
        // Prefers close and straight ahead: the cosine over the distance.
        const float score = along / glm::dot(toward, toward);
        const int inside = list && ScrollRect::Enclosing(*s->gameObject()) == list ? 1 : 0;
        // The raycast last: only a candidate that would win pays for it.
        if (score <= bestScore[inside] || !Reachable(*s)) continue;
        bestScore[inside] = score;
        best[inside] = s;
    }
    // Any candidate inside the list wins, even over a closer one outside; the move leaves the list
    // only when nothing in it lies that way.
    return best[1] ? best[1] : best[0];
}

// Without a usable selection, the move only brings the focus to the first control and goes no
// further.
void EventSystem::Navigate(MoveDirection direction) {
    LayoutCanvases();
    m_focusVisible = true;
    Selectable* current = SelectedSelectable();
    if (!current || !Reachable(*current)) {
        if (Selectable* first = FirstSelectable()) SetSelected(first->gameObject());
        return;
    }
    // The control sees the direction first and can keep the move for itself by returning true.
    if (current->OnMove(direction)) return;
    if (Selectable* next = FindSelectable(current, direction)) SetSelected(next->gameObject());
}

void EventSystem::Submit() {
    m_focusVisible = true;
    LayoutCanvases();
    // A control that something now covers (a dialog that came up this frame) is not pressed.
    const Selectable* current = SelectedSelectable();
    if (!current || !Reachable(*current)) return;
    ExecuteOn<ISubmitHandler>(m_selected.Get(), "OnSubmit", [](ISubmitHandler& h) { h.OnSubmit(); });
}

// The steps add up instead of replacing each other: the selected object's handler, then the
// `cancelled` event, then the cancel button of the menu.
void EventSystem::Cancel() {
    m_focusVisible = true;
    // The menu is the one on screen when the key went down, whatever the handlers open or close.
    const Ref<FocusScope> scope = focusScope();
    GameObject* object = m_selected.Get();
    if (object && object->activeInHierarchy()) {
        ExecuteOn<ICancelHandler>(object, "OnCancel", [](ICancelHandler& h) { h.OnCancel(); });
    }
    cancelled.Raise();
    // Null when no menu was open, or when one of the handlers above destroyed it.
    if (!scope) return;
    if (Button* back = scope->cancelButton.Get(); back && back->isActiveAndEnabled()) back->OnSubmit();
}

// Rebuilds the list of open menus in drawing order, so the last entry is the one on top. Only a
// scope on a root canvas's own object counts.
void EventSystem::TrackOpenScopes() {
    m_scopesScratch.clear();
    for (Canvas* canvas : RootCanvases()) {
        auto* scope = canvas->gameObject()->GetComponent<FocusScope>();
        if (!scope || !scope->isActiveAndEnabled()) continue;
        OpenScope& open = m_scopesScratch.emplace_back();
        open.scope = scope;
        // A menu keeps its memory while it stays open under others; a closed one forgets it.
        for (const OpenScope& before : m_scopes) {
            if (before.scope.Get() == scope) open.remembered = before.remembered;
        }
    }
    // The swap happens after the loop because the loop still reads the old entries.
    m_scopes.swap(m_scopesScratch);
}

// Keeps the focus inside the top menu. While `m_focusPending` is set, each call looks again for a
// control to focus. If a dialog opens over a menu focused on one of its buttons, that button is
// remembered, and when the dialog closes the focus goes back to it.
void EventSystem::UpdateFocus() {
    // What the menu on top focused last, whatever opened over it since.
    if (!m_focusPending && !m_scopes.empty() && m_selected.Get()) m_scopes.back().remembered = m_selected;
    // Taken before TrackOpenScopes rebuilds the list, so that a change of the top menu shows.
    const FocusScope* before = focusScope();
    TrackOpenScopes();
    FocusScope* top = focusScope();
    Selectable* current = SelectedSelectable();
    const bool usable = current && Reachable(*current);
    if (top != before) {
        m_focusPending = top != nullptr;
        // With the last menu closed, a control that can still be used keeps the focus; otherwise
        // the selection is cleared.
        if (!top && !usable) SetSelected(nullptr);
    }
    if (!top) return;
    OpenScope& open = m_scopes.back();
    if (!m_focusPending) {
        if (usable) return;
        // The focused control went away or cannot be used now. A pointer that pressed on nothing
        // let go of the focus on purpose.
        if (!m_selected.Get() && !m_focusVisible) return;
        m_focusPending = true;
    }
    // A control already selected inside the top menu, for instance by a handler while it opened,
    // is kept in preference to the remembered or first one.
    if (usable && IsSelfOrAncestor(top->gameObject(), current->gameObject())) {
        m_focusPending = false;
        return;
    }
    Selectable* next = UsableSelectable(open.remembered.Get());
    if (!next) next = UsableSelectable(top->firstSelected.Get());
    // The main action may still be on its way in (a button that grows); the next frame looks again.
    if (!next) return;
    // Cleared only once a usable control is found, so an unsuccessful call leaves the search
    // running.
    m_focusPending = false;
    m_focusVisible = true;
    SetSelected(next->gameObject());
}

}  // namespace engine
