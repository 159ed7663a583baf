#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class FocusScope;
class GameObject;
class ScrollRect;
class Selectable;
class World;

// Routes pointers (mouse and touches) to the topmost raycast target of the canvases, and keeps
// the selection that the keyboard and gamepad move, over the canvases of one world. One per UI
// system, which hands it its world; without one it sees no canvas.
//
// Pointers come in as states: where the pointer is and whether it is pressed. The system sends
// enter and exit along the chain of objects under the pointer, down to the first handler from
// the hit upwards, up to the object that took the down, and click when the press and release
// found the same click handler. A press on something that cannot be selected clears the
// selection. Every call lays the canvases out first, so it sees this frame's boxes.
class EventSystem {
public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of the world's UI system, or null.
    static EventSystem* Of(World& world);
    void SetWorld(World* world) { m_world = world; }

    // --- pointers (window pixels, y down)
    void ProcessPointer(int pointerId, glm::vec2 position, bool pressed);
    // The pointer went away (the mouse left the window, a touch was cancelled): a press ends
    // without a click and everything hovered gets its exit.
    void ReleasePointer(int pointerId);
    // Hits the resting mouse again (against the latest layout), so enter and exit follow UI
    // that moves under it.
    void RefreshHover();
    // The mouse wheel turned by `notches` (y up, away from the user) over whatever the mouse is on.
    void ProcessScroll(glm::vec2 notches);
    // The topmost raycast target under a point (after a fresh layout), or null.
    GameObject* Raycast(glm::vec2 position);
    // The raycast target under the pointer at its latest event, if it is still there.
    GameObject* hovered(int pointerId = MOUSE_POINTER_ID) const;
    bool IsPointerOverUI(int pointerId = MOUSE_POINTER_ID) const { return hovered(pointerId) != nullptr; }

    // --- selection, for the keyboard and gamepad
    // What Navigate selects first when nothing usable is selected; else the highest control on
    // screen (the leftmost of a row).
    Ref<GameObject> firstSelected;
    GameObject* selected() const { return m_selected.Get(); }
    void SetSelected(GameObject* object);
    // Moves the selection to the nearest usable selectable in that direction, unless the
    // selected control uses the move itself (a slider's left and right).
    void Navigate(MoveDirection direction);
    // Submit clicks the selected button while it is on screen and usable; Cancel goes to the
    // selected object, raises cancelled and presses the focused menu's cancel button.
    void Submit();
    void Cancel();
    Event<> cancelled;

    // --- focus: the selection as the menus on screen keep it
    // Keeps the selection in the topmost menu shown (see FocusScope): moves it in when a menu
    // comes up (once its first control can be used), back to where it was when a menu over
    // another closes, and drops it when the last menu closes. Called once a frame after layout.
    void UpdateFocus();
    // The menu holding the focus since the last UpdateFocus, or null (play without a menu).
    FocusScope* focusScope() const { return m_scopes.empty() ? nullptr : m_scopes.back().scope.Get(); }
    // The focus frame shows after a move, submit or cancel from the keyboard or a pad, and when a
    // menu brings the focus; a pointer press hides it until then.
    bool focusVisible() const { return m_focusVisible; }
    // The selected control whose focus frame is drawn now, or null (none while the focus moves).
    Selectable* focusFrameOwner() const {
        return m_focusVisible && !m_focusPending ? SelectedSelectable() : nullptr;
    }

    // The object a click on `object` goes to: the first from it upwards with a click handler.
    static GameObject* ClickTargetOf(GameObject* object);

    // The selectable a move from `from` in `direction` reaches, or null. Candidates are usable
    // selectables the pointer could reach at their centre (not covered by something else).
    Selectable* FindSelectable(const Selectable* from, MoveDirection direction) const;

private:
    // The world's canvases and selectables; none without a world.
    void LayoutCanvases() const;
    const std::vector<Canvas*>& RootCanvases() const;
    const std::vector<Selectable*>& Selectables() const;
    unsigned LayoutPass() const;
    struct Pointer {
        int id = MOUSE_POINTER_ID;
        bool known = false;
        bool pressed = false;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Ref<GameObject> hit;
        std::vector<Ref<GameObject>> hoveredChain;  // the hit first, then its ancestors
        Ref<GameObject> press;
        Ref<GameObject> clickTarget;
        Ref<GameObject> drag;
        bool dragging = false;  // the drag handler has had its begin
    };

    Pointer& Slot(int pointerId);
    const Pointer* FindSlot(int pointerId) const;
    GameObject* RaycastLaidOut(glm::vec2 position) const;
    PointerEventData EventFor(const Pointer& pointer, glm::vec2 delta) const;
    void UpdateHover(Pointer& pointer, GameObject* hit, const PointerEventData& event);
    void Press(Pointer& pointer, PointerEventData& event);
    void Release(Pointer& pointer, PointerEventData& event, bool click);
    void Drag(Pointer& pointer, PointerEventData& event);
    bool Reachable(const Selectable& selectable) const;
    bool ViewReachable(const ScrollRect& scroll) const;
    Selectable* SelectedSelectable() const;
    Selectable* FirstSelectable() const;
    Selectable* UsableSelectable(GameObject* object) const;
    void TrackOpenScopes();
    void MoveFocusInto(FocusScope& scope, GameObject*& remembered);

    // The menus shown, bottom first, each with the control it last focused.
    struct OpenScope {
        Ref<FocusScope> scope;
        Ref<GameObject> remembered;
    };

    std::vector<Pointer> m_pointers;
    std::vector<Ref<GameObject>> m_chainScratch;
    Ref<GameObject> m_selected;
    bool m_selecting = false;
    std::vector<OpenScope> m_scopes;
    std::vector<OpenScope> m_scopesScratch;
    bool m_focusPending = false;
    bool m_focusVisible = false;
    struct ViewCache {
        Ref<const ScrollRect> scroll;
        unsigned pass = 0;
        bool reachable = false;
    };
    mutable ViewCache m_viewCache;
    World* m_world = nullptr;
};

}  // namespace engine
