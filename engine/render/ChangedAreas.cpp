/*
 * Finds which pixels differ between two frames by comparing their draw lists, so that only those
 * need repainting. FootprintsOf runs first, once per list, and gives the box and clip of each
 * command. ChangedAreas then pairs equal commands in order and collects the boxes of the unpaired
 * ones, and MergeAreas reduces those to a few larger boxes. Boxes are in output pixels, with the
 * right and bottom edges exclusive; one without width or height is empty.
 */
#include "engine/render/ChangedAreas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

// How far past a changed command the lists are searched for the place they agree again (a
// command drawn in one frame and not the other).
constexpr std::size_t LOOKAHEAD = 48;
// Pixels two boxes may leave uncovered between them and still be repainted as one: below this a
// second box costs more (a pass over the list, a present) than painting the gap.
constexpr long long MERGE_WASTE = 4096;

// Rounds outward and adds the margin: from 10.4 to 20.2 becomes 9 to 22. A coordinate that is not
// finite yields the whole clip, which repaints too much rather than too little. The clip's size
// must not be negative, since std::clamp needs its low bound first. A picture wholly outside the
// clip collapses to an empty box.
RectI BoxOf(float minX, float minY, float maxX, float maxY, const RectI& clip) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return clip;
    // Limited to the clip as floats first, so no far-off picture overflows an int.
    const auto limit = [](float v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
    };
    const int x0 = limit(std::floor(minX) - 1, clip.x, clip.x + clip.w);
    const int y0 = limit(std::floor(minY) - 1, clip.y, clip.y + clip.h);
    const int x1 = limit(std::ceil(maxX) + 1, clip.x, clip.x + clip.w);
    const int y1 = limit(std::ceil(maxY) + 1, clip.y, clip.y + clip.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Takes the extremes of all four corners, since rotation, mirroring or a negative width or height
// can make any of them the outermost.
RectI TransformedBox(const glm::mat3& transform, const RectF& local, const RectI& clip) {
    const glm::vec2 corners[4] = {{local.x, local.y},
                                  {local.x + local.w, local.y},
                                  {local.x, local.y + local.h},
                                  {local.x + local.w, local.y + local.h}};
    glm::vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const glm::vec2& corner : corners) {
        const glm::vec3 p = transform * glm::vec3(corner, 1.0f);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return BoxOf(lo.x, lo.y, hi.x, hi.y, clip);
}

// Pixels the union of two boxes covers that neither does.
long long Waste(const RectI& a, const RectI& b) {
    // The overlap is subtracted twice, once with each box, so it is added back. Two 10x10 boxes
    // side by side with a gap of 5 give 250 - 100 - 100 = 50.
    return Area(Union(a, b)) - Area(a) - Area(b) + Area(Intersection(a, b));
}

}  // namespace

// Boxes that only share an edge do not overlap: x from 0 to 10 and x from 10 to 20 have no common
// pixel.
bool Overlaps(const RectI& a, const RectI& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const RectI& outer, const RectI& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

RectI Union(const RectI& a, const RectI& b) {
    // An empty box must not count, or its position would stretch the result.
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

RectI Intersection(const RectI& a, const RectI& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Boxes that do not meet would give negative sizes; zero makes the result empty.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

long long Area(const RectI& r) {
    // Widened before multiplying so that large boxes do not overflow an int.
    return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0;
}

void FootprintsOf(const DrawList& list, std::vector<Footprint>& footprints) {
    footprints.clear();
    RectI clip;
    for (const DrawCommand& c : list) {
        Footprint& f = footprints.emplace_back();
        switch (c.kind) {
            case DrawCommand::Kind::Begin:
                // The bars and the background cover the whole output; drawing is clipped to the
                // picture inside it.
                f.bounds = f.clip = {0, 0, c.rect.w, c.rect.h};
                clip = Renderer::LetterboxViewport(c.rect.w, c.rect.h);
                // Skips the shared assignment at the end of the loop, which would replace the full
                // output with the letterboxed clip.
                continue;
            case DrawCommand::Kind::Clip:
                // The bounds stay empty because a clip paints nothing itself. A changed clip still
                // shows up, through the clip stored with the commands after it, which then no
                // longer compare equal.
                clip = c.rect;
                break;
            case DrawCommand::Kind::FillRect:
                // A rectangle with negative width or height extends left or up from its origin, so
                // both ends are compared.
                f.bounds = BoxOf(std::min(c.local.x, c.local.x + c.local.w),
                                 std::min(c.local.y, c.local.y + c.local.h),
                                 std::max(c.local.x, c.local.x + c.local.w),
                                 std::max(c.local.y, c.local.y + c.local.h), clip);
                break;
            case DrawCommand::Kind::FillQuad:
            case DrawCommand::Kind::Texture:
            case DrawCommand::Kind::Sprite:
            case DrawCommand::Kind::SlicedSprite:
                f.bounds = TransformedBox(c.transform, c.local, clip);
                break;
        }
        f.clip = clip;
    }
}

// Both footprint vectors must come from FootprintsOf on the matching list, as they share its
// indices. On false, areas is empty although everything needs repainting, so the result must be
// checked.
bool ChangedAreas(const DrawList& before, const std::vector<Footprint>& beforeFootprints,
                  const DrawList& after, const std::vector<Footprint>& afterFootprints,
                  std::vector<RectI>& areas) {
    areas.clear();
    const std::size_t n = before.size(), m = after.size();
    const auto same = [&](std::size_t i, std::size_t j) {
        return beforeFootprints[i] == afterFootprints[j] && before[i] == after[j];
    };
    if (n == 0 || m == 0 || !same(0, 0)) return false;
    const auto add = [&](const Footprint& f) {
        if (Area(f.bounds) > 0) areas.push_back(f.bounds);
    };
    // Commands both pictures draw are paired in order; every other command's box changed.
    std::size_t i = 1, j = 1;
    while (i < n && j < m) {
        if (same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        std::size_t drawnOnlyAfter = 0, drawnOnlyBefore = 0;
        // Looks for the nearest place where one list continues with the other's current command.
        // For A B C before and A X B C after, B is found at k = 1, so only X's box is added and B
        // and C pair up again.
        for (std::size_t k = 1; k <= LOOKAHEAD && !drawnOnlyAfter && !drawnOnlyBefore; ++k) {
            if (j + k < m && same(i, j + k))
                drawnOnlyAfter = k;
            else if (i + k < n && same(i + k, j))
                drawnOnlyBefore = k;
        }
        // No match nearby, as when a sprite moved: both its old and its new box are added. A poor
        // pairing costs extra area but misses no change, since every unpaired command is added.
        if (!drawnOnlyAfter && !drawnOnlyBefore) drawnOnlyAfter = drawnOnlyBefore = 1;
        for (; drawnOnlyBefore > 0; --drawnOnlyBefore) add(beforeFootprints[i++]);
        for (; drawnOnlyAfter > 0; --drawnOnlyAfter) add(afterFootprints[j++]);
    }
    for (; i < n; ++i) add(beforeFootprints[i]);
    for (; j < m; ++j) add(afterFootprints[j]);
    return true;
}

void MergeAreas(std::vector<RectI>& areas, int maxAreas) {
    // Fills the gap at b with the last box, so the order is not kept. Needs a < b, so that index a
    // is still valid after the pop.
    const auto mergeInto = [&](std::size_t a, std::size_t b) {
        areas[a] = Union(areas[a], areas[b]);
        areas[b] = areas.back();
        areas.pop_back();
    };
    // Repeats until a pass joins nothing, because a grown box may now be close to one it was
    // compared with earlier.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < areas.size(); ++a) {
            for (std::size_t b = a + 1; b < areas.size();) {
                if (Waste(areas[a], areas[b]) <= MERGE_WASTE) {
                    // b stays put, as it now holds a box not yet compared with the grown one.
                    mergeInto(a, b);
                    merged = true;
                } else {
                    ++b;
                }
            }
        }
    }
    // Each round joins the cheapest pair. The limit is at least 1, so there are always two boxes
    // to pick from here.
    while (areas.size() > static_cast<std::size_t>(std::max(maxAreas, 1))) {
        std::size_t bestA = 0, bestB = 1;
        long long best = -1;
        for (std::size_t a = 0; a < areas.size(); ++a) {
            for (std::size_t b = a + 1; b < areas.size(); ++b) {
                const long long waste = Waste(areas[a], areas[b]);
                if (best < 0 || waste < best) {
                    best = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        mergeInto(bestA, bestB);
    }
}

}  // namespace engine
