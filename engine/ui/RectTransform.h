#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

struct UiState;

class Canvas;
class CanvasGroup;
class Graphic;
class GridLayoutGroup;
class Mask;
class Selectable;

// The layout box of a UI object, a component beside its Transform. Coordinates are canvas units
// (the 1920x1080 reference, scaled to the screen) with y up, as anchors read: anchor (0, 0) is
// the parent's bottom-left corner, (1, 1) its top-right.
//
// Each frame the canvas computes, from the parent's rectangle: the anchor corners, the size
// (anchor span + sizeDelta) and the pivot's place (anchor span at the pivot + anchoredPosition).
// The Transform adds on top: its local position (x, y) is an extra offset in canvas units, its
// local scale (x, y) and z rotation turn the box about its pivot, children included. An object
// without a RectTransform inside a canvas passes its parent's box on to its children unchanged.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent exactly.
    void Stretch();
    // Gives the box this size with the current anchors (sizeDelta is what the anchor span lacks,
    // measured on the parent's last layout).
    void SetSize(glm::vec2 size);

    // --- results of the latest layout pass of its canvas
    // False when the last pass did not reach this object (inactive, or outside any canvas).
    bool laidOut() const;
    Canvas* canvas() const { return laidOut() ? m_canvas : nullptr; }
    // The box in its own space: pivot at the origin, canvas units, y up.
    const RectF& localRect() const { return m_localRect; }
    glm::vec2 size() const { return {m_localRect.w, m_localRect.h}; }
    // Own space to window pixels (y down).
    const glm::mat3& localToScreen() const { return m_localToScreen; }
    // The bounding box on screen, window pixels, y down.
    const RectF& screenRect() const { return m_screenRect; }
    glm::vec2 screenCenter() const {
        return {m_screenRect.x + m_screenRect.w * 0.5f, m_screenRect.y + m_screenRect.h * 0.5f};
    }
    // The intersection of the masks above, if any.
    bool clipped() const { return m_clipped; }
    const RectF& clipRect() const { return m_clipRect; }
    // Products of the canvas groups above and on this object.
    float groupAlpha() const { return m_alpha; }
    bool groupInteractable() const { return m_interactable; }
    bool groupBlocksRaycasts() const { return m_blocksRaycasts; }
    // Inside the box and inside every mask above.
    bool ContainsScreenPoint(glm::vec2 point) const;
    // Where a screen point falls in the box: (0, 0) bottom-left, (1, 1) top-right.
    glm::vec2 ScreenToNormalized(glm::vec2 point) const;

    // UI components on this object, as they registered themselves.
    Graphic* graphic() const;
    Selectable* selectable() const;
    CanvasGroup* canvasGroup() const;
    Mask* mask() const;
    GridLayoutGroup* layoutGroup() const;
    // A switched-off canvas on this object hides the branch, as a menu closed by disabling its
    // canvas expects.
    bool HiddenByOwnCanvas() const;

    // The RectTransform of an object, added when missing.
    static RectTransform* Of(GameObject& object);

private:
    friend class Canvas;
    friend class UIBehaviour;
    void Attach(UIBehaviour& component);
    void Detach(UIBehaviour& component);

    // The children's RectTransforms as the last layout found them, so the pass need not search
    // components every frame. A link is trusted while its object and box are alive and the
    // child's component count is unchanged.
    struct ChildLink {
        Ref<GameObject> object;
        Ref<RectTransform> rect;
        std::size_t componentCount = 0;
    };
    std::vector<ChildLink> m_childLinks;

    template <class T>
    T* Part(UIRole role) const {
        return static_cast<T*>(m_parts[static_cast<std::size_t>(role)]);
    }
    // The part in this role while it is switched on; inline for the layout pass, which runs
    // through every box each frame.
    template <class T>
    T* ActivePart(UIRole role) const {
        UIBehaviour* part = m_parts[static_cast<std::size_t>(role)];
        return part && part->isActiveAndEnabled() ? static_cast<T*>(part) : nullptr;
    }

    Canvas* m_canvas = nullptr;
    std::array<UIBehaviour*, static_cast<std::size_t>(UIRole::Count)> m_parts{};

    RectF m_localRect;
    glm::mat3 m_localToScreen{1.0f};
    RectF m_screenRect;
    RectF m_clipRect;
    bool m_clipped = false;
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    unsigned m_pass = 0;
    // The UI state of the world that laid it out, whose pass says whether the box is current.
    const UiState* m_laidOutIn = nullptr;
};

}  // namespace engine
