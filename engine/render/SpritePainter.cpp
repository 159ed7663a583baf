#include "engine/render/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Registry.h"

namespace engine {
namespace {

using Kind = PaintOp::Kind;
using GradientKind = PaintOp::Gradient;

glm::vec4 ToVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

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

bool ReadPoint(const nlohmann::json& value, glm::vec2& out, LoadContext& ctx) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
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
    Color c;
    if (!FieldCodec<Color>::Read(*it, c, ctx)) return false;
    out = ToVec(c);
    return true;
}

bool ReadPoints(const nlohmann::json& shape, std::vector<glm::vec2>& out, std::size_t minimum,
                LoadContext& ctx) {
    auto it = shape.find("points");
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

void BoundsFromPoints(PaintOp& s) {
    s.boundsMin = s.boundsMax = s.points.front();
    for (const glm::vec2& p : s.points) {
        s.boundsMin = glm::min(s.boundsMin, p);
        s.boundsMax = glm::max(s.boundsMax, p);
    }
    s.center = (s.boundsMin + s.boundsMax) * 0.5f;
}

float Distance(const PaintOp& s, glm::vec2 p) {
    switch (s.kind) {
        case Kind::Box: {
            const glm::vec2 q = glm::abs(p - s.center) - s.half + s.radius;
            return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - s.radius;
        }
        case Kind::Ellipse: {
            // The usual first-order ellipse distance: exact for circles, close for mild ellipses.
            const glm::vec2 q = p - s.center;
            const float k0 = glm::length(q / s.half);
            const float k1 = glm::length(q / (s.half * s.half));
            return k1 > 1e-6f ? k0 * (k0 - 1.0f) / k1 : -std::min(s.half.x, s.half.y);
        }
        case Kind::Polygon: {
            const std::vector<glm::vec2>& v = s.points;
            float d = glm::dot(p - v[0], p - v[0]);
            float sign = 1.0f;
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                const glm::vec2 e = v[j] - v[i];
                const glm::vec2 w = p - v[i];
                const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
                d = std::min(d, glm::dot(b, b));
                const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
            }
            return sign * std::sqrt(d);
        }
        case Kind::Segment: {
            const glm::vec2 pa = p - s.from, ba = s.to - s.from;
            const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
            return glm::length(pa - ba * h) - s.radius;
        }
    }
    return 1e9f;
}

glm::vec4 Premultiply(const glm::vec4& c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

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
            t = glm::length(p - s.center) / (0.5f * std::max(size.x, size.y));
            break;
        case GradientKind::None:
            break;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return f.gradientFrom + (f.gradientTo - f.gradientFrom) * t;
}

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
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x - 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y - 1)));
    const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(hi.x + 1)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(hi.y + 1)));

    const glm::vec4 outline = Premultiply(f.outlineColor);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 world(x + 0.5f, y + 0.5f);
            const glm::vec2 r = world - s.center;
            // Into the shape's own frame: rotate back by its rotation.
            const glm::vec2 p = s.center + glm::vec2(r.x * c + r.y * sn, -r.x * sn + r.y * c);
            const float d = Distance(s, p);
            const float outer = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (outer <= 0) continue;
            glm::vec4& dst = image.at(x, y);
            if (f.erase) {
                dst *= 1.0f - outer * f.alpha;
                continue;
            }
            const float inner =
                f.outlineWidth > 0 ? std::clamp(0.5f - (d + f.outlineWidth), 0.0f, 1.0f) : outer;
            const glm::vec4 src =
                (outline * (outer - inner) + Premultiply(FillColorAt(s, f, p)) * inner) * f.alpha;
            dst = src + dst * (1.0f - src.a);
        }
    }
}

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
        fill.outlineWidth = 2;
        ok = ReadColorKey(*it, "color", fill.outlineColor, ctx) && ok;
        ok = ReadNumber(*it, "width", fill.outlineWidth, ctx, false) && ok;
    }
    return ok;
}

bool CompileShape(const nlohmann::json& json, std::vector<PaintOp>& ops, LoadContext& ctx) {
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        ctx.Error("expected a shape object with a \"type\"");
        return false;
    }
    const std::string type = json["type"].get<std::string>();
    PaintOp fill;
    if (!ReadFill(json, fill, ctx)) return false;
    PaintOp s;
    float degrees = 0;
    if (!ReadNumber(json, "rotation", degrees, ctx, false)) return false;
    s.rotation = degrees * std::numbers::pi_v<float> / 180.0f;

    if (type == "rect" || type == "gradient") {
        glm::vec2 at, size;
        if (!ReadPointKey(json, "at", at, ctx, true) || !ReadPointKey(json, "size", size, ctx, true))
            return false;
        if (!ReadNumber(json, "radius", s.radius, ctx, false)) return false;
        s.kind = Kind::Box;
        s.half = glm::abs(size) * 0.5f;
        s.center = at + size * 0.5f;
        s.radius = std::clamp(s.radius, 0.0f, std::min(s.half.x, s.half.y));
        s.boundsMin = s.center - s.half;
        s.boundsMax = s.center + s.half;
        if (type == "gradient") {
            fill.gradient = fill.gradient == GradientKind::None ? GradientKind::Vertical : fill.gradient;
            fill.gradientFrom = fill.gradientTo = fill.color;
            if (!ReadColorKey(json, "from", fill.gradientFrom, ctx) ||
                !ReadColorKey(json, "to", fill.gradientTo, ctx))
                return false;
            if (json.value("direction", std::string("vertical")) == "horizontal")
                fill.gradient = GradientKind::Horizontal;
        }
    } else if (type == "circle") {
        if (!ReadPointKey(json, "center", s.center, ctx, true)) return false;
        auto it = json.find("radius");
        auto scope = ctx.Key("radius");
        if (it != json.end() && it->is_number()) {
            s.half = glm::vec2(it->get<float>());
        } else if (it == json.end() || !ReadPoint(*it, s.half, ctx)) {
            ctx.Error("expected a radius or [rx, ry]");
            return false;
        }
        s.kind = Kind::Ellipse;
        s.half = glm::max(glm::abs(s.half), glm::vec2(0.01f));
        s.boundsMin = s.center - s.half;
        s.boundsMax = s.center + s.half;
    } else if (type == "triangle" || type == "polygon") {
        if (!ReadPoints(json, s.points, 3, ctx)) return false;
        if (type == "triangle" && s.points.size() != 3) {
            ctx.Error("a triangle has three points");
            return false;
        }
        s.kind = Kind::Polygon;
        BoundsFromPoints(s);
    } else if (type == "star") {
        glm::vec2 center;
        float count = 0, outer = 0, inner = 0;
        if (!ReadPointKey(json, "center", center, ctx, true) ||
            !ReadNumber(json, "points", count, ctx, true) || !ReadNumber(json, "outer", outer, ctx, true) ||
            !ReadNumber(json, "inner", inner, ctx, true)) {
            return false;
        }
        const int n = static_cast<int>(count);
        if (n < 2 || n > 64) {
            auto scope = ctx.Key("points");
            ctx.Error("a star has 2 to 64 points");
            return false;
        }
        s.kind = Kind::Polygon;
        for (int i = 0; i < 2 * n; ++i) {
            const float angle = std::numbers::pi_v<float> * (static_cast<float>(i) / n - 0.5f);
            const float r = i % 2 == 0 ? outer : inner;
            s.points.emplace_back(center.x + r * std::cos(angle), center.y + r * std::sin(angle));
        }
        BoundsFromPoints(s);
        s.center = center;
    } else if (type == "line") {
        float width = 1;
        if (!ReadPointKey(json, "from", s.from, ctx, true) || !ReadPointKey(json, "to", s.to, ctx, true) ||
            !ReadNumber(json, "width", width, ctx, false)) {
            return false;
        }
        s.kind = Kind::Segment;
        s.radius = width * 0.5f;
        s.boundsMin = glm::min(s.from, s.to) - s.radius;
        s.boundsMax = glm::max(s.from, s.to) + s.radius;
        s.center = (s.from + s.to) * 0.5f;
    } else if (type == "eyes") {
        glm::vec2 center, look(0.0f);
        float spacing = 0, radius = 0, pupil = 0;
        if (!ReadPointKey(json, "center", center, ctx, true) ||
            !ReadNumber(json, "spacing", spacing, ctx, true) ||
            !ReadNumber(json, "radius", radius, ctx, true) || !ReadNumber(json, "pupil", pupil, ctx, false) ||
            !ReadPointKey(json, "look", look, ctx, false)) {
            return false;
        }
        if (pupil <= 0) pupil = radius * 0.55f;
        PaintOp white;
        white.color = {1, 1, 1, 1};
        if (!ReadColorKey(json, "white", white.color, ctx)) return false;
        white.outlineWidth = fill.outlineWidth;
        white.outlineColor = fill.outlineColor;
        white.alpha = fill.alpha;
        PaintOp dark = fill;
        dark.outlineWidth = 0;
        if (!json.contains("color")) dark.color = {0.08f, 0.09f, 0.12f, 1};
        PaintOp shine;
        shine.alpha = 0.9f * fill.alpha;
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
            const glm::vec2 dot = eye + look * (radius - pupil);
            disc(white, eye, radius);
            disc(dark, dot, pupil);
            disc(shine, dot + glm::vec2(pupil * 0.35f, -pupil * 0.35f), std::max(pupil * 0.3f, 0.75f));
        }
        return true;
    } else {
        auto scope = ctx.Key("type");
        ctx.Error("unknown shape type \"" + type + "\"");
        return false;
    }
    // The geometry read into `s`, painted as `fill` says.
    PaintOp op = fill;
    op.kind = s.kind;
    op.center = s.center;
    op.half = s.half;
    op.radius = s.radius;
    op.points = std::move(s.points);
    op.from = s.from;
    op.to = s.to;
    op.rotation = s.rotation;
    op.boundsMin = s.boundsMin;
    op.boundsMax = s.boundsMax;
    ops.push_back(std::move(op));
    return true;
}

}  // namespace

std::uint32_t PixelImage::Argb(int x, int y) const {
    const glm::vec4& p = at(x, y);
    const float a = std::clamp(p.a, 0.0f, 1.0f);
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
        ok = CompileShape(shapes[i], ops, ctx) && ok;
    }
    return ok;
}

void SpritePainter::Raster(const std::vector<PaintOp>& ops, PixelImage& image) {
    for (const PaintOp& op : ops) Rasterize(image, op);
}

bool SpritePainter::Paint(const nlohmann::json& shapes, PixelImage& image, LoadContext& ctx) {
    std::vector<PaintOp> ops;
    const bool ok = Compile(shapes, ops, ctx);
    Raster(ops, image);
    return ok;
}

}  // namespace engine
