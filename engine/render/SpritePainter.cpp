/*
 * Turns a JSON list of shapes into paint operations, and those into anti-aliased pixels. Compile
 * hands each entry to CompileShape, which reads the fill and rotation, then picks from a table the
 * reader that adds the geometry and appends one or more PaintOps. Raster walks them in list order
 * and turns each pixel's signed distance to the shape into coverage for the fill, outline or
 * eraser. The two halves meet only in PaintOp: every reader must set kind, center and bounds,
 * because Rasterize relies on them. Colours are straight in a PaintOp and premultiplied in the
 * image until Argb converts them back.
 */
#include "engine/render/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/core/NamedTable.h"
#include "engine/core/Registry.h"

namespace engine {
namespace {

// A pixel coordinate clamped to low..high before it becomes an int, so a recipe's huge or
// infinite numbers never convert out of range.
int PixelIn(float coordinate, int low, int high) {
    // Written as a negated "greater than" so that NaN, which fails every comparison, also lands on
    // `low`.
    if (!(coordinate > static_cast<float>(low))) return low;
    if (coordinate >= static_cast<float>(high)) return high;
    return static_cast<int>(coordinate);
}

using Kind = PaintOp::Kind;
using GradientKind = PaintOp::Gradient;

glm::vec4 ToVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// A missing optional key counts as success and leaves `out` untouched, so whatever the caller
// stored there is the default. A key that is present but not a number fails even when optional.
bool ReadNumber(const nlohmann::json& shape, const char* key, float& out, LoadContext& ctx, bool required) {
    auto it = shape.find(key);
    if (it == shape.end()) {
        if (required) ctx.Error(std::string("missing \"") + key + "\"");
        return !required;
    }
    auto scope = ctx.Key(key);
    if (!it->is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    out = it->get<float>();
    return true;
}

bool IsPoint(const nlohmann::json& value) {
    return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

bool ReadPoint(const nlohmann::json& value, glm::vec2& out, LoadContext& ctx) {
    if (!IsPoint(value)) {
        ctx.Error("expected [x, y]");
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

bool ReadPointKey(const nlohmann::json& shape, const char* key, glm::vec2& out, LoadContext& ctx,
                  bool required) {
    auto it = shape.find(key);
    if (it == shape.end()) {
        if (required) ctx.Error(std::string("missing \"") + key + "\"");
        return !required;
    }
    auto scope = ctx.Key(key);
    return ReadPoint(*it, out, ctx);
}

bool ReadColorKey(const nlohmann::json& shape, const char* key, glm::vec4& out, LoadContext& ctx) {
    auto it = shape.find(key);
    if (it == shape.end()) return true;
    auto scope = ctx.Key(key);
    // Read into a local first, so a bad colour leaves the caller's value as it was.
    Color c;
    if (!FieldCodec<Color>::Read(*it, c, ctx)) return false;
    out = ToVec(c);
    return true;
}

bool ReadPoints(const nlohmann::json& shape, std::vector<glm::vec2>& out, std::size_t minimum,
                LoadContext& ctx) {
    auto it = shape.find("points");
    // The minimum is checked before any point is read. BoundsFromPoints and the polygon distance
    // use the first point unchecked, so they depend on it.
    if (it == shape.end() || !it->is_array() || it->size() < minimum) {
        ctx.Error("\"points\" must list at least " + std::to_string(minimum) + " [x, y] points");
        return false;
    }
    auto scope = ctx.Key("points");
    out.clear();
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto index = ctx.Index(i);
        glm::vec2 p;
        if (!ReadPoint((*it)[i], p, ctx)) return false;
        out.push_back(p);
    }
    return true;
}

// The centre is the middle of the bounding box, not the average of the points: (0,0), (10,0),
// (0,4) give (5,2). Rotation and radial gradients turn around it.
void BoundsFromPoints(PaintOp& s) {
    s.boundsMin = s.boundsMax = s.points.front();
    for (const glm::vec2& p : s.points) {
        s.boundsMin = glm::min(s.boundsMin, p);
        s.boundsMax = glm::max(s.boundsMax, p);
    }
    s.center = (s.boundsMin + s.boundsMax) * 0.5f;
}

// Distance in pixels from `p` to the shape's edge, negative inside. `p` must already be rotated
// back into the shape's own frame, since the geometry is stored unrotated.
float Distance(const PaintOp& s, glm::vec2 p) {
    switch (s.kind) {
        case Kind::Box: {
            // The box is shrunk by the corner radius, which is taken off again at the end; that
            // rounds the corners. With half (10, 5) and radius 2, a point 3 pixels right of the
            // right edge gives q = (5, -3) and 5 - 2 = 3, while the centre gives q = (-8, -3) and
            // -3 - 2 = -5.
            const glm::vec2 q = glm::abs(p - s.center) - s.half + s.radius;
            return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - s.radius;
        }
        case Kind::Ellipse: {
            // The usual first-order ellipse distance: exact for circles, close for mild ellipses.
            const glm::vec2 q = p - s.center;
            // For a circle of radius 10 and a point 12 from its centre, k0 is 1.2 and k1 is 0.12,
            // so the result is 1.2 * 0.2 / 0.12 = 2. At the centre k1 is 0 and cannot divide, so
            // the smaller radius is used instead.
            const float k0 = glm::length(q / s.half);
            const float k1 = glm::length(q / (s.half * s.half));
            return k1 > 1e-6f ? k0 * (k0 - 1.0f) / k1 : -std::min(s.half.x, s.half.y);
        }
        case Kind::Polygon: {
            const std::vector<glm::vec2>& v = s.points;
            // Distances stay squared through the loop, so one square root at the end is enough.
            float d = glm::dot(p - v[0], p - v[0]);
            float sign = 1.0f;
            // `j` trails `i` by one and starts at the last point, which closes the outline without
            // the recipe repeating its first point.
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                const glm::vec2 e = v[j] - v[i];
                const glm::vec2 w = p - v[i];
                const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
                d = std::min(d, glm::dot(b, b));
                // Counts crossings of a horizontal ray: each edge crossed flips the sign, so an
                // odd count means inside, whichever way the points wind. Where an outline overlaps
                // itself twice, the area becomes a hole. Using >= at one end and < at the other
                // makes a corner shared by two edges count once.
                const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
            }
            return sign * std::sqrt(d);
        }
        case Kind::Segment: {
            const glm::vec2 pa = p - s.from, ba = s.to - s.from;
            // The floor under the divisor lets a line whose ends coincide paint as a round dot
            // instead of dividing by zero.
            const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
            return glm::length(pa - ba * h) - s.radius;
        }
    }
    return 1e9f;
}

glm::vec4 Premultiply(const glm::vec4& c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// The straight-alpha fill colour at `p`, a point in the shape's own frame, so a gradient turns
// with its shape. As y runs down, a vertical gradient has "from" at the top.
glm::vec4 FillColorAt(const PaintOp& s, const PaintOp& f, glm::vec2 p) {
    if (f.gradient == GradientKind::None) return f.color;
    const glm::vec2 size = glm::max(s.boundsMax - s.boundsMin, glm::vec2(1e-3f));
    float t = 0;
    switch (f.gradient) {
        case GradientKind::Vertical:
            t = (p.y - s.boundsMin.y) / size.y;
            break;
        case GradientKind::Horizontal:
            t = (p.x - s.boundsMin.x) / size.x;
            break;
        case GradientKind::Radial:
            // Reaches "to" at half the longer side: in a 40 x 20 box that is 20 pixels from the
            // centre, so the top and bottom edges only get to t = 0.5.
            t = glm::length(p - s.center) / (0.5f * std::max(size.x, size.y));
            break;
        case GradientKind::None:
            break;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return f.gradientFrom + (f.gradientTo - f.gradientFrom) * t;
}

// Visits only the pixels the turned shape can reach and blends each in place. With y down, a
// positive rotation turns the shape clockwise on screen.
void Rasterize(PixelImage& image, const PaintOp& s) {
    const PaintOp& f = s;
    // Bounds of the shape after its rotation, plus a pixel of anti-aliasing.
    const float c = std::cos(s.rotation), sn = std::sin(s.rotation);
    glm::vec2 lo(1e9f), hi(-1e9f);
    const glm::vec2 corners[4] = {
        s.boundsMin, {s.boundsMax.x, s.boundsMin.y}, s.boundsMax, {s.boundsMin.x, s.boundsMax.y}};
    for (const glm::vec2& k : corners) {
        const glm::vec2 r = k - s.center;
        const glm::vec2 w = s.center + glm::vec2(r.x * c - r.y * sn, r.x * sn + r.y * c);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // The low limits may reach the width or height and the high limits -1, so a shape wholly
    // outside the picture gives an empty loop rather than a stray edge row or column.
    const int x0 = PixelIn(std::floor(lo.x - 1), 0, image.width);
    const int y0 = PixelIn(std::floor(lo.y - 1), 0, image.height);
    const int x1 = PixelIn(std::ceil(hi.x + 1), -1, image.width - 1);
    const int y1 = PixelIn(std::ceil(hi.y + 1), -1, image.height - 1);

    const glm::vec4 outline = Premultiply(f.outlineColor);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 world(x + 0.5f, y + 0.5f);
            const glm::vec2 r = world - s.center;
            // Into the shape's own frame: rotate back by its rotation.
            const glm::vec2 p = s.center + glm::vec2(r.x * c + r.y * sn, -r.x * sn + r.y * c);
            const float d = Distance(s, p);
            // Coverage falls from 1 to 0 across one pixel around the edge: a pixel centre half a
            // pixel inside gets 1, one on the edge 0.5, one half a pixel outside 0.
            const float outer = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (outer <= 0) continue;
            glm::vec4& dst = image.at(x, y);
            if (f.erase) {
                // All four channels shrink together, which keeps the pixel validly premultiplied.
                // The fill and outline colours play no part in erasing.
                dst *= 1.0f - outer * f.alpha;
                continue;
            }
            // The fill is the same shape pulled in by the outline width. With width 2, a pixel 1
            // inside the edge has outer 1 and inner 0, so it is all outline; 3 inside, inner is 1
            // and it is all fill.
            const float inner =
                f.outlineWidth > 0 ? std::clamp(0.5f - (d + f.outlineWidth), 0.0f, 1.0f) : outer;
            const glm::vec4 src =
                (outline * (outer - inner) + Premultiply(FillColorAt(s, f, p)) * inner) * f.alpha;
            // "Over" blending, which is this simple only because both sides are premultiplied.
            dst = src + dst * (1.0f - src.a);
        }
    }
}

// Reads run before `&& ok`, so one bad field does not stop the errors of the later ones from being
// reported.
bool ReadFill(const nlohmann::json& shape, PaintOp& fill, LoadContext& ctx) {
    bool ok = ReadColorKey(shape, "color", fill.color, ctx);
    ok = ReadNumber(shape, "alpha", fill.alpha, ctx, false) && ok;
    if (auto it = shape.find("erase"); it != shape.end()) fill.erase = it->is_boolean() && it->get<bool>();
    if (auto it = shape.find("gradient"); it != shape.end()) {
        auto scope = ctx.Key("gradient");
        if (!it->is_object()) {
            ctx.Error("expected {\"from\", \"to\", \"direction\"}");
            return false;
        }
        fill.gradient = GradientKind::Vertical;
        // "color" has to be read before this point: it stands in for whichever gradient end is not
        // given.
        fill.gradientFrom = fill.gradientTo = fill.color;
        ok = ReadColorKey(*it, "from", fill.gradientFrom, ctx) && ok;
        ok = ReadColorKey(*it, "to", fill.gradientTo, ctx) && ok;
        const std::string direction = it->value("direction", std::string("vertical"));
        if (direction == "horizontal") {
            fill.gradient = GradientKind::Horizontal;
        } else if (direction == "radial") {
            fill.gradient = GradientKind::Radial;
        } else if (direction != "vertical") {
            ctx.Error("direction must be vertical, horizontal or radial");
            ok = false;
        }
    }
    if (auto it = shape.find("outline"); it != shape.end()) {
        auto scope = ctx.Key("outline");
        if (!it->is_object()) {
            ctx.Error("expected {\"color\", \"width\"}");
            return false;
        }
        // The presence of "outline" alone gives a 2 pixel border in the PaintOp's default black;
        // "width": 0 turns it off.
        fill.outlineWidth = 2;
        ok = ReadColorKey(*it, "color", fill.outlineColor, ctx) && ok;
        ok = ReadNumber(*it, "width", fill.outlineWidth, ctx, false) && ok;
    }
    return ok;
}

// The readers of the shape types. Each gets the shape's fill and rotation in `op`, adds its
// geometry and appends what it paints to `ops`.
using ShapeReader = bool (*)(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops,
                             LoadContext& ctx);

bool ReadBox(const nlohmann::json& shape, PaintOp& op, LoadContext& ctx) {
    glm::vec2 at, size;
    if (!ReadPointKey(shape, "at", at, ctx, true) || !ReadPointKey(shape, "size", size, ctx, true))
        return false;
    if (!ReadNumber(shape, "radius", op.radius, ctx, false)) return false;
    op.kind = Kind::Box;
    // A negative size extends the box the other way from "at": at (10, 10) with size (-4, 6)
    // covers x 6 to 10 and y 10 to 16.
    op.half = glm::abs(size) * 0.5f;
    op.center = at + size * 0.5f;
    // Half the shorter side is the largest radius that fits, so a 20 x 10 box asking for 50 gets 5
    // and becomes a pill.
    op.radius = std::clamp(op.radius, 0.0f, std::min(op.half.x, op.half.y));
    op.boundsMin = op.center - op.half;
    op.boundsMax = op.center + op.half;
    return true;
}

bool ReadRect(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!ReadBox(shape, op, ctx)) return false;
    ops.push_back(std::move(op));
    return true;
}

// A box whose "from" and "to" colours sit on the shape itself rather than in a "gradient" object.
bool ReadGradientBox(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!ReadBox(shape, op, ctx)) return false;
    op.gradient = op.gradient == GradientKind::None ? GradientKind::Vertical : op.gradient;
    // The ends start again from the shape's colour, so "from" and "to" inside a "gradient" object
    // are dropped here, while its direction stays unless the shape itself says "horizontal".
    op.gradientFrom = op.gradientTo = op.color;
    if (!ReadColorKey(shape, "from", op.gradientFrom, ctx) || !ReadColorKey(shape, "to", op.gradientTo, ctx))
        return false;
    if (shape.value("direction", std::string("vertical")) == "horizontal")
        op.gradient = GradientKind::Horizontal;
    ops.push_back(std::move(op));
    return true;
}

bool ReadCircle(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!ReadPointKey(shape, "center", op.center, ctx, true)) return false;
    auto it = shape.find("radius");
    auto scope = ctx.Key("radius");
    if (it == shape.end() || (!it->is_number() && !IsPoint(*it))) {
        ctx.Error("expected a radius or [rx, ry]");
        return false;
    }
    op.half = it->is_number() ? glm::vec2(it->get<float>())
                              : glm::vec2((*it)[0].get<float>(), (*it)[1].get<float>());
    op.kind = Kind::Ellipse;
    // Distance divides by these radii, so they must never be zero.
    op.half = glm::max(glm::abs(op.half), glm::vec2(0.01f));
    op.boundsMin = op.center - op.half;
    op.boundsMax = op.center + op.half;
    ops.push_back(std::move(op));
    return true;
}

bool ReadPolygon(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!ReadPoints(shape, op.points, 3, ctx)) return false;
    op.kind = Kind::Polygon;
    BoundsFromPoints(op);
    ops.push_back(std::move(op));
    return true;
}

bool ReadTriangle(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!ReadPoints(shape, op.points, 3, ctx)) return false;
    if (op.points.size() != 3) {
        ctx.Error("a triangle has three points");
        return false;
    }
    op.kind = Kind::Polygon;
    BoundsFromPoints(op);
    ops.push_back(std::move(op));
    return true;
}

bool ReadStar(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    glm::vec2 center;
    float count = 0, outer = 0, inner = 0;
    if (!ReadPointKey(shape, "center", center, ctx, true) || !ReadNumber(shape, "points", count, ctx, true) ||
        !ReadNumber(shape, "outer", outer, ctx, true) || !ReadNumber(shape, "inner", inner, ctx, true)) {
        return false;
    }
    const int n = static_cast<int>(count);
    if (n < 2 || n > 64) {
        auto scope = ctx.Key("points");
        ctx.Error("a star has 2 to 64 points");
        return false;
    }
    op.kind = Kind::Polygon;
    for (int i = 0; i < 2 * n; ++i) {
        // Starts at -90 degrees, straight up with y down, and steps half a point at a time. Five
        // points make ten corners 36 degrees apart, even ones on the outer radius and odd ones on
        // the inner.
        const float angle = std::numbers::pi_v<float> * (static_cast<float>(i) / n - 0.5f);
        const float r = i % 2 == 0 ? outer : inner;
        op.points.emplace_back(center.x + r * std::cos(angle), center.y + r * std::sin(angle));
    }
    BoundsFromPoints(op);
    // Put back after BoundsFromPoints, whose box middle is off the hub when the count is odd; the
    // star would wobble as its rotation changed.
    op.center = center;
    ops.push_back(std::move(op));
    return true;
}

bool ReadLine(const nlohmann::json& shape, PaintOp op, std::vector<PaintOp>& ops, LoadContext& ctx) {
    float width = 1;
    if (!ReadPointKey(shape, "from", op.from, ctx, true) || !ReadPointKey(shape, "to", op.to, ctx, true) ||
        !ReadNumber(shape, "width", width, ctx, false)) {
        return false;
    }
    op.kind = Kind::Segment;
    op.radius = width * 0.5f;
    // Grown by half the width to take in the round caps: (2, 2) to (10, 2) with width 4 spans (0,
    // 0) to (12, 4).
    op.boundsMin = glm::min(op.from, op.to) - op.radius;
    op.boundsMax = glm::max(op.from, op.to) + op.radius;
    op.center = (op.from + op.to) * 0.5f;
    ops.push_back(std::move(op));
    return true;
}

// A pair of eyes is three discs each: the white, the pupil in the shape's colour and a shine.
bool ReadEyes(const nlohmann::json& shape, PaintOp fill, std::vector<PaintOp>& ops, LoadContext& ctx) {
    glm::vec2 center, look(0.0f);
    float spacing = 0, radius = 0, pupil = 0;
    if (!ReadPointKey(shape, "center", center, ctx, true) ||
        !ReadNumber(shape, "spacing", spacing, ctx, true) ||
        !ReadNumber(shape, "radius", radius, ctx, true) || !ReadNumber(shape, "pupil", pupil, ctx, false) ||
        !ReadPointKey(shape, "look", look, ctx, false)) {
        return false;
    }
    if (pupil <= 0) pupil = radius * 0.55f;
    PaintOp white;
    white.color = {1, 1, 1, 1};
    if (!ReadColorKey(shape, "white", white.color, ctx)) return false;
    white.outlineWidth = fill.outlineWidth;
    white.outlineColor = fill.outlineColor;
    white.alpha = fill.alpha;
    PaintOp dark = fill;
    dark.outlineWidth = 0;
    // Without a "color" the fill would be the default white and the pupil would vanish into the
    // eye.
    if (!shape.contains("color")) dark.color = {0.08f, 0.09f, 0.12f, 1};
    PaintOp shine;
    shine.alpha = 0.9f * fill.alpha;
    // Takes its paint by value, so the same three paints serve both eyes. Rotation is cleared, so
    // "rotation" has no effect on eyes.
    auto disc = [&](PaintOp paint, glm::vec2 c, float r) {
        paint.kind = Kind::Ellipse;
        paint.center = c;
        paint.half = glm::vec2(r);
        paint.boundsMin = c - r;
        paint.boundsMax = c + r;
        paint.rotation = 0;
        ops.push_back(std::move(paint));
    };
    for (int side = -1; side <= 1; side += 2) {
        const glm::vec2 eye = center + glm::vec2(side * spacing * 0.5f, 0.0f);
        // A "look" of length 1 moves the pupil until it touches the rim from inside: radius 10 and
        // pupil 5.5 give a shift of 4.5. The order below matters, as later discs cover earlier
        // ones.
        const glm::vec2 dot = eye + look * (radius - pupil);
        disc(white, eye, radius);
        disc(dark, dot, pupil);
        // Up and to the right of the pupil's middle, and never under 0.75 pixels in radius, so
        // small eyes keep a glint.
        disc(shine, dot + glm::vec2(pupil * 0.35f, -pupil * 0.35f), std::max(pupil * 0.3f, 0.75f));
    }
    return true;
}

struct ShapeType {
    std::string_view name;
    ShapeReader read;
};
// A new shape type needs a reader and an entry here. A reader should append only after its last
// read has succeeded, as these do, so that a bad shape leaves nothing half painted.
constexpr ShapeType SHAPE_TYPES[] = {
    {"rect", ReadRect},       {"gradient", ReadGradientBox},
    {"circle", ReadCircle},   {"triangle", ReadTriangle},
    {"polygon", ReadPolygon}, {"star", ReadStar},
    {"line", ReadLine},       {"eyes", ReadEyes},
};

bool CompileShape(const nlohmann::json& json, std::vector<PaintOp>& ops, LoadContext& ctx) {
    // The checks go in this order because indexing a const JSON object by a key it lacks is
    // undefined.
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        ctx.Error("expected a shape object with a \"type\"");
        return false;
    }
    const std::string& type = json["type"].get_ref<const std::string&>();
    PaintOp op;
    if (!ReadFill(json, op, ctx)) return false;
    float degrees = 0;
    if (!ReadNumber(json, "rotation", degrees, ctx, false)) return false;
    op.rotation = degrees * std::numbers::pi_v<float> / 180.0f;
    if (const ShapeType* shape = FindNamed(SHAPE_TYPES, type))
        return shape->read(json, std::move(op), ops, ctx);
    auto scope = ctx.Key("type");
    ctx.Error("unknown shape type \"" + type + "\"");
    return false;
}

}  // namespace

std::uint32_t PixelImage::Argb(int x, int y) const {
    const glm::vec4& p = at(x, y);
    const float a = std::clamp(p.a, 0.0f, 1.0f);
    // Undoes the premultiplying and scales to 0..255 in one factor. Red 0.25 with alpha 0.5 gives
    // 0.25 * 510 = 127.5, rounded to 128. A fully clear pixel uses 0 and comes out as 0 instead of
    // dividing by zero.
    const float unpremultiply = a > 0 ? 255.0f / a : 0.0f;
    auto channel = [unpremultiply](float premultiplied) {
        return static_cast<std::uint32_t>(std::clamp(premultiplied * unpremultiply, 0.0f, 255.0f) + 0.5f);
    };
    return (static_cast<std::uint32_t>(a * 255.0f + 0.5f) << 24) | (channel(p.r) << 16) |
           (channel(p.g) << 8) | channel(p.b);
}

bool SpritePainter::Compile(const nlohmann::json& shapes, std::vector<PaintOp>& ops, LoadContext& ctx) {
    ops.clear();
    if (!shapes.is_array()) {
        ctx.Error("\"shapes\" must be a list");
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        auto scope = ctx.Index(i);
        // CompileShape is called before `ok` is tested, so shapes after a bad one are still read
        // and kept.
        ok = CompileShape(shapes[i], ops, ctx) && ok;
    }
    return ok;
}

void SpritePainter::Raster(const std::vector<PaintOp>& ops, PixelImage& image) {
    // Order carries meaning: an erasing shape cuts only what was painted before it.
    for (const PaintOp& op : ops) Rasterize(image, op);
}

bool SpritePainter::Paint(const nlohmann::json& shapes, PixelImage& image, LoadContext& ctx) {
    std::vector<PaintOp> ops;
    const bool ok = Compile(shapes, ops, ctx);
    // Runs even when Compile failed, so the good shapes of a faulty recipe still appear.
    Raster(ops, image);
    return ok;
}

}  // namespace engine
