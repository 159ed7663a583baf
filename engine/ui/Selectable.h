#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Renderer;
class World;

// The tints of a selectable's states, multiplied onto its target graphic's colour.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    // Seconds of real time a change of tint takes.
    float fadeDuration = 0.1f;
};

// How a control shows that it holds the keyboard and pad focus: a frame around its graphic, drawn
// over the rest of its canvas.
struct FocusFrame {
    // Nine-sliced; the atlas's "UIFocusRing" when empty, a flat outline of `thickness` without one.
    Sprite sprite;
    Color color{1.0f, 0.85f, 0.25f, 1.0f};
    // Canvas units the frame reaches beyond the graphic's box on each side.
    float padding = 14.0f;
    float thickness = 8.0f;
};

// A control the pointer, the keyboard and the gamepad can work: it shows its state (normal,
// highlighted under the pointer, pressed, selected, disabled) as a tint of its target graphic,
// and the event system moves the selection between selectables.
class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    FocusFrame focusFrame;
    // The graphic the tint goes on; the graphic of this object when empty.
    Ref<Graphic> targetGraphic;

    // Its own switch and every canvas group above it (up to one that ignores its parents).
    bool IsInteractable() const;
    State currentState() const;
    bool IsSelected() const { return m_selected; }
    // Makes this the event system's selection.
    void Select();

    // A move of the keyboard or gamepad while selected; true when the control used it itself (a
    // slider's left and right), else the selection moves on.
    virtual bool OnMove(MoveDirection direction);

    // Draws the focus frame; the canvas calls it while the event system shows the focus here.
    void DrawFocus(Renderer& renderer) const;

    // Every active and enabled selectable of the world, in the order they were enabled.
    static const std::vector<Selectable*>& AllActive(World& world);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    UIRole role() const override { return UIRole::Selectable; }

    void OnPointerEnter(const PointerEventData& event) override;
    void OnPointerExit(const PointerEventData& event) override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    // Briefly shows the pressed state (a submit from the keyboard or gamepad).
    void FlashPressed();
    Graphic* Target() const;

private:
    Color TintFor(State state) const;
    void ApplyTint(bool instant);
    // The first canvas group of this object and of each one above it, nearest first; found again
    // when the hierarchy changes (a panel that is not laid out asks every frame).
    const std::vector<const CanvasGroup*>& Groups() const;

    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_selected = false;
    float m_flash = 0;
    Color m_tintFrom = Color::White();
    Color m_tintTo = Color::White();
    Color m_tint = Color::White();
    float m_fade = 1;
    bool m_hasTint = false;
    mutable std::vector<const CanvasGroup*> m_groups;
    mutable std::uint64_t m_groupsVersion = 0;
};

}  // namespace engine
