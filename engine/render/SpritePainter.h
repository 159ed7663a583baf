#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {

class LoadContext;

// A CPU picture being painted: premultiplied RGBA floats, rows from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<glm::vec4> pixels;

    PixelImage() = default;
    PixelImage(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, glm::vec4(0.0f)) {}
    glm::vec4& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const glm::vec4& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Straight (not premultiplied) 8-bit colour of a pixel: 0xAARRGGBB.
    std::uint32_t Argb(int x, int y) const;
};

// Paints sprite recipes: a list of shapes drawn in order over a transparent picture, in pixel
// coordinates with the origin at the top-left and y down. Edges are anti-aliased from signed
// distances, so outlines and rounded corners come out smooth at any size.
//
// Shapes ("type"):
//   rect       "at": [x, y], "size": [w, h], optional "radius" (rounded corners)
//   circle     "center": [x, y], "radius": r or [rx, ry]
//   triangle   "points": three [x, y]
//   polygon    "points": three or more [x, y]
//   star       "center", "points": n, "outer": r, "inner": r (saw blades, bursts)
//   line       "from", "to", "width" (round caps)
//   eyes       "center", "spacing", "radius", "pupil", optional "look": [dx, dy], "white"
//   gradient   a rect filled with "from" and "to" colours
// Every shape takes "color" (default white), optional "gradient": {"from", "to", "direction":
// "vertical" | "horizontal" | "radial"} over its bounds, "outline": {"color", "width"} (drawn
// inside the edge), "rotation" in degrees about its centre, "alpha" (0..1), and "erase": true
// to cut the shape out of what is below.
//
// Reading a recipe (Compile) and painting it (Raster) are separate so that start-up can read
// every recipe in order, reporting errors, and then paint them on several threads.
struct PaintOp {
    enum class Kind { Box, Ellipse, Polygon, Segment };
    enum class Gradient { None, Vertical, Horizontal, Radial };
    Kind kind = Kind::Box;
    glm::vec2 center{0.0f};
    glm::vec2 half{0.0f};  // box half extents, ellipse radii
    float radius = 0;      // box corner radius, segment half width
    std::vector<glm::vec2> points;
    glm::vec2 from{0.0f}, to{0.0f};
    float rotation = 0;  // radians
    glm::vec2 boundsMin{0.0f}, boundsMax{0.0f};

    glm::vec4 color{1.0f};  // straight alpha
    Gradient gradient = Gradient::None;
    glm::vec4 gradientFrom{1.0f}, gradientTo{1.0f};
    float outlineWidth = 0;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float alpha = 1;
    bool erase = false;
};

class SpritePainter {
public:
    // Reads `shapes` (a JSON list). A bad shape gives one error line through `ctx` and is left
    // out; returns false if any shape was bad.
    static bool Compile(const nlohmann::json& shapes, std::vector<PaintOp>& ops, LoadContext& ctx);
    // Paints compiled shapes over `image`, in order. Touches nothing else: safe on any thread.
    static void Raster(const std::vector<PaintOp>& ops, PixelImage& image);
    // Both at once.
    static bool Paint(const nlohmann::json& shapes, PixelImage& image, LoadContext& ctx);
};

}  // namespace engine
