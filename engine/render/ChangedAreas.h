#pragma once

#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

// Where a listed command may change pixels: the box around its picture (a pixel of margin for
// rounding) cut to the clip it is drawn under. Two commands that are equal and drawn under the
// same clip paint the same pixels.
struct Footprint {
    RectI bounds;
    RectI clip;
    bool operator==(const Footprint&) const = default;
};

// One footprint per command of `list`, in order.
void FootprintsOf(const DrawList& list, std::vector<Footprint>& footprints);

// The boxes of every command of `before` and `after` that the other picture does not also draw,
// in the same order under the same clip: outside them the two pictures are equal pixel for pixel.
// False when they share no background (their first commands differ), so all of it changed.
bool ChangedAreas(const DrawList& before, const std::vector<Footprint>& beforeFootprints,
                  const DrawList& after, const std::vector<Footprint>& afterFootprints,
                  std::vector<RectI>& areas);

// Joins overlapping or nearby boxes, and then the pairs that waste the least, until at most
// `maxAreas` are left.
void MergeAreas(std::vector<RectI>& areas, int maxAreas);

bool Overlaps(const RectI& a, const RectI& b);
bool Contains(const RectI& outer, const RectI& inner);
RectI Union(const RectI& a, const RectI& b);
RectI Intersection(const RectI& a, const RectI& b);
long long Area(const RectI& r);

}  // namespace engine
