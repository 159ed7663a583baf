#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class GameObject;
class Graphic;
class RectTransform;
struct UiState;
class World;

// A screen-space canvas: the root of a UI tree, covering the picture (the letterboxed viewport).
// Its size in canvas units follows the 1920x1080 reference: the scale factor is the screen/
// reference ratio of the widths and of the heights blended geometrically by matchWidthOrHeight
// (0 follows the width, 1 the height). Canvases draw in ascending sortingOrder (ties in the
// order they were enabled), so the highest order is on top for the pointer too. A canvas inside
// another canvas is part of its parent's tree and has no order of its own.
class Canvas final : public UIBehaviour {
public:
    int sortingOrder = 0;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;

    // --- the screen every canvas of a world covers (window pixels); the UI system keeps it
    // current
    static void SetScreen(World& world, glm::ivec2 windowSize, const RectI& viewport);
    static glm::ivec2 windowSize(World& world);
    static const RectI& viewport(World& world);

    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight);
    // Canvas units to pixels, from the latest layout.
    float scaleFactor() const { return m_scaleFactor; }
    // The canvas's own size in canvas units, from the latest layout.
    glm::vec2 size() const { return m_size; }

    // Lays out every root canvas of the world for its screen: boxes, clips, inherited group
    // values and the drawing lists. Cheap and allocation-free once the lists have grown.
    static void LayoutAll(World& world);
    // The world's root canvases of the latest layout, in drawing order (bottom first).
    static const std::vector<Canvas*>& RootCanvases(World& world);
    // Increases with every layout pass of the world; boxes of other passes are stale.
    static unsigned layoutPass(World& world);

    // Graphics of the latest layout, in drawing order (bottom first).
    const std::vector<Graphic*>& drawList() const { return m_drawList; }
    // Draws the graphics through `renderer`, masks as clip rectangles, then the focus frame of
    // the control that holds the keyboard and pad focus, if it is in this canvas.
    void Draw(Renderer& renderer) const;

    void OnEnable() override;
    void OnDisable() override;
    UIRole role() const override { return UIRole::Canvas; }

private:
    struct Frame;
    void Layout(const UiState& ui);
    void LayoutChildren(GameObject& object, RectTransform* owner, const Frame& frame);
    void LayoutNode(RectTransform& rect, const Frame& parent, Frame& out);
    static int GridCells(const GameObject& object);
    static void FitGridHeight(RectTransform& rect, const Frame& parent);
    void DrawFocus(Renderer& renderer) const;
    // A cut-out graphic drawn over its box less the mask's.
    static void DrawOutside(Renderer& renderer, Graphic& graphic, const Color& color, const RectI& box,
                            const RectI& hole);

    std::vector<Graphic*> m_drawList;
    float m_scaleFactor = 1.0f;
    glm::vec2 m_size{0.0f};
    const UiState* m_layoutIn = nullptr;  // the UI state of the layout under way
};

}  // namespace engine
