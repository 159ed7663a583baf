/*
 * Lays out the boxes under each root canvas once per pass and draws the graphics found on the way.
 * LayoutAll picks and sorts the roots, then Layout fits each one to the viewport and walks its
 * objects depth first, handing a Frame with the matrix, clip and group state from parent to child.
 * Results are written into each RectTransform, and graphics are added to m_drawList in visiting
 * order, parents before children. Draw later works from that list and the stored results, so
 * layout has to run first.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiState.h"

namespace engine {

// What a box hands down to its children.
struct Canvas::Frame {
    RectF rect;  // the box in its own space
    glm::mat3 toScreen{1.0f};
    // In window pixels, and meaningful only while clipped is true.
    RectF clip;
    bool clipped = false;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

namespace {

// The upright box in window pixels that encloses r after the transform.
RectF Bounds(const glm::mat3& toScreen, const RectF& r) {
    if (toScreen[0].y == 0.0f && toScreen[1].x == 0.0f) {
        // Not turned: two corners say it all.
        const glm::vec2 a = glm::vec2(toScreen * glm::vec3(r.x, r.y, 1.0f));
        const glm::vec2 b = glm::vec2(toScreen * glm::vec3(r.x + r.w, r.y + r.h, 1.0f));
        // The canvas has y up and the window y down, so the lower corner can come out with the
        // larger y; min and max put the two in order.
        const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    const glm::vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
    glm::vec2 lo{INFINITY}, hi{-INFINITY};
    for (const glm::vec2& c : corners) {
        const glm::vec2 p = glm::vec2(toScreen * glm::vec3(c, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Boxes that do not meet give a size of zero, not a negative one: spans 0 to 10 and 20 to 25 give
// x0 = 20, x1 = 10 and a width of 0.
RectF Intersect(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The comparisons are strict, so boxes that merely touch along an edge do not overlap.
bool Overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

RectI PixelBounds(const RectF& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The references come in holding the parent's state and leave holding the box's own. Under a
// parent alpha of 0.5, a group with alpha 0.5 gives 0.25, or 0.5 if it ignores parent groups. A
// group that does not ignore them cannot turn interaction back on.
void ApplyGroup(const CanvasGroup* group, float& alpha, bool& interactable, bool& blocks) {
    if (!group) return;
    if (group->ignoreParentGroups) {
        alpha = group->alpha;
        interactable = group->interactable;
        blocks = group->blocksRaycasts;
    } else {
        alpha *= group->alpha;
        interactable = interactable && group->interactable;
        blocks = blocks && group->blocksRaycasts;
    }
}

}  // namespace

void Canvas::SetScreen(World& world, glm::ivec2 windowSize, const RectI& viewport) {
    UiState& ui = UiState::Of(world);
    ui.windowSize = windowSize;
    ui.viewport = viewport;
}

glm::ivec2 Canvas::windowSize(World& world) {
    return UiState::Of(world).windowSize;
}

const RectI& Canvas::viewport(World& world) {
    return UiState::Of(world).viewport;
}

const std::vector<Canvas*>& Canvas::RootCanvases(World& world) {
    return UiState::Of(world).rootCanvases;
}

unsigned Canvas::layoutPass(World& world) {
    return UiState::Of(world).layoutPass;
}

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // A size of zero has no usable logarithm, and Layout divides by the result, so such input gets
    // a neutral factor.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * std::clamp(match, 0.0f, 1.0f));
}

void Canvas::LayoutAll(World& world) {
    UiState& ui = UiState::Of(world);
    // Skips 0 when the unsigned counter wraps, so no layout runs under pass number 0.
    if (++ui.layoutPass == 0) ui.layoutPass = 1;
    std::vector<Canvas*>& roots = ui.rootCanvases;
    roots.clear();
    for (Canvas* canvas : ui.enabledCanvases) {
        bool nested = false;
        // An enabled canvas at any level above makes this one nested, and its boxes are then laid
        // out and drawn by the outer root. A disabled canvas above does not count.
        for (GameObject* p = canvas->gameObject()->parent(); p && !nested; p = p->parent()) {
            const Canvas* outer = p->GetComponent<Canvas>();
            nested = outer && outer->isActiveAndEnabled();
        }
        if (!nested) roots.push_back(canvas);
    }
    // Insertion sort keeps equal orders in enabling order and allocates nothing.
    for (std::size_t i = 1; i < roots.size(); ++i) {
        Canvas* c = roots[i];
        std::size_t j = i;
        while (j > 0 && roots[j - 1]->sortingOrder > c->sortingOrder) {
            roots[j] = roots[j - 1];
            --j;
        }
        roots[j] = c;
    }
    for (Canvas* canvas : roots) canvas->Layout(ui);
}

void Canvas::Layout(const UiState& ui) {
    // Cleared before the early return, so a canvas without a box draws no graphics from an earlier
    // pass.
    m_drawList.clear();
    RectTransform* rect = rectTransform();
    if (!rect) return;
    // LayoutNode takes the pass number through this pointer, so it must be set before the children
    // are visited.
    m_layoutIn = &ui;
    const RectI& vp = ui.viewport;
    m_scaleFactor = ScaleFactorFor({vp.w, vp.h}, referenceResolution, matchWidthOrHeight);
    m_size = {static_cast<float>(vp.w) / m_scaleFactor, static_cast<float>(vp.h) / m_scaleFactor};

    Frame root;
    // With a 1920 x 1080 viewport at (0, 0) and a scale factor of 2, the canvas is 960 x 540 units
    // and this rect runs from (-480, -270). Its top left corner (-480, 270) then maps to pixel (0,
    // 0).
    root.rect = {-m_size.x * 0.5f, -m_size.y * 0.5f, m_size.x, m_size.y};
    // Canvas units, y up, origin at the centre -> window pixels, y down.
    root.toScreen = glm::mat3(glm::vec3(m_scaleFactor, 0, 0), glm::vec3(0, -m_scaleFactor, 0),
                              glm::vec3(vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f, 1.0f));
    ApplyGroup(rect->ActivePart<CanvasGroup>(UIRole::CanvasGroup), root.alpha, root.interactable,
               root.blocksRaycasts);

    // The root box always fills the viewport, so its results are written directly and its anchors,
    // size and local transform are not used.
    rect->m_canvas = this;
    rect->m_localRect = root.rect;
    rect->m_localToScreen = root.toScreen;
    rect->m_screenRect = {static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.w),
                          static_cast<float>(vp.h)};
    rect->m_clipped = false;
    rect->m_alpha = root.alpha;
    rect->m_interactable = root.interactable;
    rect->m_blocksRaycasts = root.blocksRaycasts;
    rect->m_pass = ui.layoutPass;
    rect->m_laidOutIn = &ui;
    if (Graphic* graphic = rect->ActivePart<Graphic>(UIRole::Graphic)) m_drawList.push_back(graphic);
    if (rect->ActivePart<Mask>(UIRole::Mask)) {
        // The mask clips what is below the root; the root's own box was stored as unclipped above.
        root.clip = rect->m_screenRect;
        root.clipped = true;
    }
    LayoutChildren(*gameObject(), rect, root);
}

// The children a grid on `object` lays out: the active ones with a box that shows.
int Canvas::GridCells(const GameObject& object) {
    // These tests must match the ones in LayoutChildren, which numbers the cells it places from 0
    // and passes this total along with them.
    int cells = 0;
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const GameObject& child = *object.child(i);
        if (child.IsDestroyed() || !child.activeInHierarchy()) continue;
        const RectTransform* rect = child.GetComponent<RectTransform>();
        if (rect && !rect->HiddenByOwnCanvas()) ++cells;
    }
    return cells;
}

// Solves LayoutNode's size formula for sizeDelta.y. If the anchors span 0.5 of a parent 400 high
// and the rows need 260, sizeDelta.y becomes 260 - 200 = 60, and LayoutNode adds the 200 back.
void Canvas::FitGridHeight(RectTransform& rect, const Frame& parent) {
    const GridLayoutGroup* grid = rect.ActivePart<GridLayoutGroup>(UIRole::LayoutGroup);
    if (!grid || !grid->fitHeightToRows) return;
    const float width = (rect.anchorMax.x - rect.anchorMin.x) * parent.rect.w + rect.sizeDelta.x;
    const float height = grid->RowsHeight(GridCells(*rect.gameObject()), width);
    rect.sizeDelta.y = height - (rect.anchorMax.y - rect.anchorMin.y) * parent.rect.h;
}

// Visits the active children in order and recurses into each before the next, which fixes both the
// drawing order and the grid cell numbers. The owner is null when the object has no box; its
// children then get no link cache and no grid.
void Canvas::LayoutChildren(GameObject& object, RectTransform* owner, const Frame& frame) {
    const std::size_t count = object.childCount();
    if (owner && owner->m_childLinks.size() != count) owner->m_childLinks.resize(count);
    const GridLayoutGroup* grid = owner ? owner->ActivePart<GridLayoutGroup>(UIRole::LayoutGroup) : nullptr;
    const int cells = grid ? GridCells(object) : 0;
    int cell = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& child = *object.child(i);
        if (child.IsDestroyed() || !child.activeInHierarchy()) continue;
        RectTransform* rect = nullptr;
        if (owner) {
            RectTransform::ChildLink& link = owner->m_childLinks[i];
            rect = link.rect.Get();
            // The cached box holds while the same child sits at this index with the same number of
            // components. Reordering children, adding or removing a component, or losing the box
            // leads to a new lookup; a child without a box is looked up on each pass.
            if (!rect || link.object.Get() != &child || link.componentCount != child.components().size()) {
                rect = child.GetComponent<RectTransform>();
                link.object = &child;
                link.rect = rect;
                link.componentCount = child.components().size();
            }
        } else {
            rect = child.GetComponent<RectTransform>();
        }
        if (!rect) {
            // An object without a box is transparent to layout: its children are placed against
            // the nearest box above it.
            LayoutChildren(child, nullptr, frame);
            continue;
        }
        // Leaves out the whole subtree and uses up no grid cell, in step with GridCells.
        if (rect->HiddenByOwnCanvas()) continue;
        if (grid) grid->Place(*rect, cell++, cells, {frame.rect.w, frame.rect.h});
        // This may change sizeDelta.y, which LayoutNode reads, so it has to come first.
        FitGridHeight(*rect, frame);
        Frame inner;
        LayoutNode(*rect, frame, inner);
        LayoutChildren(child, rect, inner);
    }
}

void Canvas::LayoutNode(RectTransform& rect, const Frame& parent, Frame& out) {
    const RectF& p = parent.rect;
    const glm::vec2 origin{p.x, p.y}, span{p.w, p.h};
    // Anchors are fractions of the parent's box. For a parent 400 wide starting at x = -200,
    // anchors of 0.25 and 0.75 land at -100 and 100, and a sizeDelta of 20 makes the width 220.
    // With equal anchors the size is sizeDelta alone.
    const glm::vec2 anchorLow = origin + rect.anchorMin * span;
    const glm::vec2 anchorHigh = origin + rect.anchorMax * span;
    const glm::vec2 size = anchorHigh - anchorLow + rect.sizeDelta;

    const Transform& t = *rect.transform();
    const glm::vec3 offset = t.localPosition();
    const glm::vec3 scale = t.localScale();
    const glm::quat q = t.localRotation();
    // Where the pivot lands in the parent's space: the pivot's share of the way between the
    // anchors, moved by anchoredPosition and by the transform's local position.
    const glm::vec2 place = anchorLow + (anchorHigh - anchorLow) * rect.pivot + rect.anchoredPosition +
                            glm::vec2(offset.x, offset.y);
    // The turned x and y axes seen from the front: z turns rotate, a y or x half-turn mirrors.
    glm::vec2 axisX{1.0f, 0.0f}, axisY{0.0f, 1.0f};
    // A unit quaternion with w of exactly 1 is no turn, so the usual box skips the rotation work.
    if (q.w != 1.0f) {
        const glm::vec3 ax = q * glm::vec3(1, 0, 0), ay = q * glm::vec3(0, 1, 0);
        axisX = {ax.x, ax.y};
        axisY = {ay.x, ay.y};
    }
    // Scale goes into the matrix and not into the size, so it acts around the pivot and carries on
    // to the children, while their anchors still see the unscaled box.
    const glm::mat3 local(glm::vec3(axisX * scale.x, 0.0f), glm::vec3(axisY * scale.y, 0.0f),
                          glm::vec3(place, 1.0f));

    // The pivot is the origin of the box's own space: a width of 220 with a pivot of 0.5 starts at
    // x = -110.
    out.rect = {-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y};
    // The parent's matrix stands on the left because points go from the box to its parent first
    // and then on to the screen.
    out.toScreen = parent.toScreen * local;
    out.alpha = parent.alpha;
    out.interactable = parent.interactable;
    out.blocksRaycasts = parent.blocksRaycasts;
    ApplyGroup(rect.ActivePart<CanvasGroup>(UIRole::CanvasGroup), out.alpha, out.interactable,
               out.blocksRaycasts);

    rect.m_canvas = this;
    rect.m_localRect = out.rect;
    rect.m_localToScreen = out.toScreen;
    rect.m_screenRect = Bounds(out.toScreen, out.rect);
    // The box is clipped by the masks above it; its own mask takes effect in `out`, for its
    // children.
    rect.m_clipped = parent.clipped;
    rect.m_clipRect = parent.clip;
    rect.m_alpha = out.alpha;
    rect.m_interactable = out.interactable;
    rect.m_blocksRaycasts = out.blocksRaycasts;
    rect.m_pass = m_layoutIn->layoutPass;
    rect.m_laidOutIn = m_layoutIn;

    out.clipped = parent.clipped;
    out.clip = parent.clip;
    if (rect.ActivePart<Mask>(UIRole::Mask)) {
        // Nested masks narrow the clip and cannot widen it. Clips are upright rectangles, so a
        // turned mask clips to the bounds of its box.
        out.clip = parent.clipped ? Intersect(parent.clip, rect.m_screenRect) : rect.m_screenRect;
        out.clipped = true;
    }
    // Added before the caller goes into the children, so a box lies beneath its children and later
    // siblings lie on top.
    if (Graphic* graphic = rect.ActivePart<Graphic>(UIRole::Graphic)) m_drawList.push_back(graphic);
}

// Walks the draw list from back to front with at most one clip pushed at a time. The clips are
// already intersected during layout, so replacing one with the next is enough and no stack of
// masks is needed.
void Canvas::Draw(Renderer& renderer) const {
    bool pushed = false;
    RectI current;
    for (Graphic* graphic : m_drawList) {
        const RectTransform* rect = graphic->rectTransform();
        if (!rect || graphic->IsDestroyed()) continue;
        const Mask* mask = rect->mask();
        // The mask's graphic stays hidden, but its clip still applies, since layout has already
        // stored it with the children.
        if (mask && !mask->showMaskGraphic && mask->isActiveAndEnabled()) continue;
        const Color color = graphic->DrawColor(rect->groupAlpha());
        if (color.a <= 0.0f) continue;
        if (rect->clipped() && graphic->DrawsOutsideMask()) {
            // DrawOutside pushes its own clips, so the current one must go first; with `pushed`
            // cleared, the next clipped graphic sets its clip again.
            if (pushed) renderer.PopClip();
            pushed = false;
            DrawOutside(renderer, *graphic, color, PixelBounds(rect->screenRect()),
                        PixelBounds(rect->clipRect()));
            continue;
        }
        // Entries of a long list scrolled out of sight cost nothing.
        if (rect->clipped() && !Overlap(rect->screenRect(), rect->clipRect())) {
            graphic->Culled();
            continue;
        }
        if (rect->clipped()) {
            const RectI clip = PixelBounds(rect->clipRect());
            // Neighbours under the same mask share one clip, so a long list needs a single push
            // instead of one per entry.
            if (!pushed || !(clip == current)) {
                if (pushed) renderer.PopClip();
                renderer.PushClip(clip);
                current = clip;
                pushed = true;
            }
        } else if (pushed) {
            renderer.PopClip();
            pushed = false;
        }
        graphic->Draw(renderer, color);
    }
    if (pushed) renderer.PopClip();
    // Comes after the graphics and with no clip left over, so the focus frame lies on top of the
    // whole canvas.
    DrawFocus(renderer);
}

void Canvas::DrawOutside(Renderer& renderer, Graphic& graphic, const Color& color, const RectI& box,
                         const RectI& hole) {
    // The box less the hole: the bands above and below it, then left and right of it between them.
    const int top = std::clamp(hole.y, box.y, box.y + box.h);
    // Using top as the lower limit keeps bottom from falling above it when the hole misses the
    // box. A hole wholly above the box gives top = bottom = box.y, and the second band then covers
    // the whole box.
    const int bottom = std::clamp(hole.y + hole.h, top, box.y + box.h);
    const int left = std::clamp(hole.x, box.x, box.x + box.w);
    const int right = std::clamp(hole.x + hole.w, left, box.x + box.w);
    // For a box of 100 x 100 at (0, 0) and a hole of 40 x 50 at (20, 30), the bands are (0, 0,
    // 100, 30), (0, 80, 100, 20), (0, 30, 20, 50) and (60, 30, 40, 50). They do not overlap, so a
    // translucent graphic is not blended twice on a pixel.
    const RectI bands[] = {{box.x, box.y, box.w, top - box.y},
                           {box.x, bottom, box.w, box.y + box.h - bottom},
                           {box.x, top, left - box.x, bottom - top},
                           {right, top, box.x + box.w - right, bottom - top}};
    for (const RectI& band : bands) {
        if (band.w <= 0 || band.h <= 0) continue;
        renderer.PushClip(band);
        graphic.Draw(renderer, color);
        renderer.PopClip();
    }
}

void Canvas::DrawFocus(Renderer& renderer) const {
    const EventSystem* events = EventSystem::Of(world());
    const Selectable* focused = events ? events->focusFrameOwner() : nullptr;
    const RectTransform* rect = focused ? focused->rectTransform() : nullptr;
    // Each root canvas gets here when drawn, but only the one that laid out the focused box draws
    // the frame.
    if (!rect || rect->canvas() != this) return;
    if (rect->clipped()) renderer.PushClip(PixelBounds(rect->clipRect()));
    focused->DrawFocus(renderer);
    if (rect->clipped()) renderer.PopClip();
}

void Canvas::OnEnable() {
    std::vector<Canvas*>& enabled = UiState::Of(world()).enabledCanvases;
    // The search keeps a canvas from being listed twice, which would lay it out and draw it twice.
    if (std::find(enabled.begin(), enabled.end(), this) == enabled.end()) enabled.push_back(this);
}

void Canvas::OnDisable() {
    UiState& ui = UiState::Of(world());
    std::erase(ui.enabledCanvases, this);
    // The root list is otherwise rebuilt only by LayoutAll, so without this it would still hold
    // the disabled canvas until the next pass.
    std::erase(ui.rootCanvases, this);
}

TRICKSTEP_REGISTER_COMPONENT(Canvas) {
    type.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

}  // namespace engine
