/*
 * Records a frame as a list of draw commands and paints it through SDL when the frame ends.
 * BeginFrame empties the list and the draw calls append to it; EndFrame compares it with the list
 * kept from the last frame and paints nothing, some changed areas or the whole output. Painting
 * replays the commands in order under the clip in force. On SDL's software renderer, atlas
 * pictures go through a cache of baked textures, already scaled, turned and tinted, so repeated
 * ones become plain copies. Sprites are looked up at painting time, so their atlas has to live
 * until then.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

// In pixels. Float noise from the matrix product stays below this, so it does not push an upright
// quad onto the path for turned ones.
constexpr float AXIS_EPSILON = 0.01f;

// Clamped before scaling, so colours outside 0 to 1 saturate instead of wrapping; 0.5 gives 127.5,
// rounded to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(const Color& c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

glm::vec2 Apply(const glm::mat3& m, float x, float y) {
    const glm::vec3 p = m * glm::vec3(x, y, 1.0f);
    return {p.x, p.y};
}

struct Corners {
    glm::vec2 p[4];  // the picture's top-left, top-right, bottom-right, bottom-left
};

// The order starts at the rectangle's origin, so a negative width or height, such as
// DrawSpriteWorld passes, survives in the corners, and mirroring can be read from them later.
Corners CornersOf(const glm::mat3& transform, const RectF& local) {
    return {{Apply(transform, local.x, local.y), Apply(transform, local.x + local.w, local.y),
             Apply(transform, local.x + local.w, local.y + local.h),
             Apply(transform, local.x, local.y + local.h)}};
}

// Edge 0-1 has to be level and edge 1-2 upright. A half turn passes, being a mirror on both axes,
// but a quarter turn fails: a rectangle copy can mirror but not swap its axes.
bool AxisAligned(const Corners& c) {
    return std::abs(c.p[0].y - c.p[1].y) < AXIS_EPSILON && std::abs(c.p[1].x - c.p[2].x) < AXIS_EPSILON &&
           std::abs(c.p[2].y - c.p[3].y) < AXIS_EPSILON && std::abs(c.p[3].x - c.p[0].x) < AXIS_EPSILON;
}

// The same channel order as an atlas texel, used here just to make the tint part of a BakedKey.
std::uint32_t Packed(const SDL_Color& c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// A texel tinted the way SDL's blitters modulate it.
std::uint32_t Tinted(std::uint32_t p, const SDL_Color& c) {
    // The divisions truncate. A tint of 255 leaves a channel as it was, and 200 tinted by 128
    // gives 25600 / 255 = 100.
    const std::uint32_t a = ((p >> 24) * c.a) / 255, r = (((p >> 16) & 0xFF) * c.r) / 255;
    const std::uint32_t g = (((p >> 8) & 0xFF) * c.g) / 255, b = ((p & 0xFF) * c.b) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounds to 1/64 of a pixel, so poses that differ by less can share a baked picture; 0.3 becomes
// 19.
int Sixtyfourths(float v) {
    return static_cast<int>(std::lround(v * 64.0f));
}

// Narrows the columns [first, last) of a row to those where `a * q + b` may lie in [0, 1), q being
// a column's centre less `offset`, with two columns to spare for rounding.
void NarrowToUnitSpan(float a, float b, float offset, int& first, int& last) {
    // FAR bounds the values before their cast to int, which is undefined for a float out of range.
    constexpr float MARGIN = 2.0f, FAR = 1e6f;
    // With no slope the whole row has the one value `b`: either the row is dropped or it stays as
    // it was.
    if (a == 0.0f) {
        if (b < -0.01f || b > 1.01f) last = first;
        return;
    }
    // With a = 0.1, b = -0.5 and no offset, q runs from 5 to 15. The half pixel and the margin
    // make that 2.5 to 16.5, so the columns kept are [2, 18).
    float lo = -b / a, hi = (1.0f - b) / a;
    if (lo > hi) std::swap(lo, hi);
    lo = std::clamp(lo - 0.5f + offset - MARGIN, -FAR, FAR);
    hi = std::clamp(hi - 0.5f + offset + MARGIN, -FAR, FAR);
    // Clamping to the span passed in makes a second call intersect with the first. `last` is
    // clamped against the new `first`, so the span can become empty but not reversed.
    first = std::clamp(static_cast<int>(std::floor(lo)), first, last);
    last = std::clamp(static_cast<int>(std::ceil(hi)) + 1, first, last);
}

}  // namespace

// --- Texture

Texture::~Texture() = default;
Texture::Texture(Texture&& other) noexcept = default;
Texture& Texture::operator=(Texture&& other) noexcept = default;

// --- Renderer

Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* offscreen)
    : m_renderer(renderer), m_offscreen(offscreen) {
    // m_software later decides the scale mode, the use of baked pictures and whether part of a
    // picture can be repainted. A null renderer counts as not software.
    SDL_RendererInfo info;
    m_software =
        renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    // SDL frees a renderer's textures along with it, so this has to run while the SDL renderer
    // still exists. That renderer is not destroyed here.
    if (m_atlas) SDL_DestroyTexture(m_atlas);
    if (m_atlasFlat) SDL_DestroyTexture(m_atlasFlat);
    ClearBaked();
    if (m_scratch.texture) SDL_DestroyTexture(m_scratch.texture);
}

SDL_ScaleMode Renderer::ScaleMode() const {
    // Filtered scaling costs SDL's software renderer several times what nearest sampling does,
    // and nearest looks fine for flat shapes.
    return m_software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

glm::ivec2 Renderer::OutputSize() const {
    int w = 0, h = 0;
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {w, h};
}

RectI Renderer::Viewport() const {
    const glm::ivec2 size = OutputSize();
    return LetterboxViewport(size.x, size.y);
}

// Keeps the full output where its aspect is within the limits, else centres a narrower or lower
// rectangle in it. Were MAX_ASPECT 2, a 1000x400 output would get a viewport 800 wide at x = 100.
// An output without area returns early, ahead of the division.
RectI Renderer::LetterboxViewport(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0)
        return {0, 0, std::max(outputWidth, 0), std::max(outputHeight, 0)};
    const float aspect = static_cast<float>(outputWidth) / static_cast<float>(outputHeight);
    if (aspect < MIN_ASPECT) {
        const int h = static_cast<int>(std::lround(outputWidth / MIN_ASPECT));
        return {0, (outputHeight - h) / 2, outputWidth, h};
    }
    if (aspect > MAX_ASPECT) {
        const int w = static_cast<int>(std::lround(outputHeight * MAX_ASPECT));
        return {(outputWidth - w) / 2, 0, w, outputHeight};
    }
    return {0, 0, outputWidth, outputHeight};
}

float Renderer::PixelsPerUnit() const {
    // orthographicSize is half the view's height in world units: a size of 5 on a viewport 720
    // pixels high gives 72 pixels per unit. The floor keeps a zero size from dividing by zero.
    return static_cast<float>(Viewport().h) / (2.0f * std::max(m_view.orthographicSize, 1e-4f));
}

glm::vec2 Renderer::WorldToScreen(const CameraView& view, const RectI& viewport, const glm::vec3& world) {
    // ScreenToWorld inverts this mapping and WorldToScreenMatrix repeats it. The three have to
    // change together, or sprites would be drawn away from where points are mapped.
    const float ppu = static_cast<float>(viewport.h) / (2.0f * std::max(view.orthographicSize, 1e-4f));
    return {viewport.x + viewport.w * 0.5f + (world.x - view.center.x) * ppu,
            viewport.y + viewport.h * 0.5f - (world.y - view.center.y) * ppu};
}

glm::vec3 Renderer::ScreenToWorld(const CameraView& view, const RectI& viewport, const glm::vec2& screen) {
    const float ppu = static_cast<float>(viewport.h) / (2.0f * std::max(view.orthographicSize, 1e-4f));
    return {view.center.x + (screen.x - viewport.x - viewport.w * 0.5f) / ppu,
            view.center.y - (screen.y - viewport.y - viewport.h * 0.5f) / ppu, 0.0f};
}

glm::vec2 Renderer::WorldToScreen(const glm::vec3& world) const {
    return WorldToScreen(m_view, Viewport(), world);
}

glm::vec3 Renderer::ScreenToWorld(const glm::vec2& screen) const {
    return ScreenToWorld(m_view, Viewport(), screen);
}

glm::mat3 Renderer::WorldToScreenMatrix() const {
    const RectI vp = Viewport();
    const float ppu = PixelsPerUnit();
    // glm indexes columns first, so m[2] is the translation. Since y is scaled by -ppu, the view
    // centre's y is added there, which puts the centre at the middle of the viewport.
    glm::mat3 m(1.0f);
    m[0] = {ppu, 0, 0};
    m[1] = {0, -ppu, 0};
    m[2] = {vp.x + vp.w * 0.5f - m_view.center.x * ppu, vp.y + vp.h * 0.5f + m_view.center.y * ppu, 1};
    return m;
}

void Renderer::BeginFrame(const Color& background) {
    BeginFrame(background, background);
}

void Renderer::BeginFrame(const Color& background, const Color& backgroundBottom) {
    // Nothing is painted yet. The background becomes the first command, together with the output
    // size, so both are part of what is compared with the last picture.
    m_list.clear();
    m_clips.clear();
    DrawCommand& begin = Add(DrawCommand::Kind::Begin);
    begin.style.color = background;
    begin.bottom = backgroundBottom;
    const glm::ivec2 out = OutputSize();
    begin.rect = {0, 0, out.x, out.y};
}

void Renderer::PaintBackground(const Color& background, const Color& backgroundBottom, const RectI* area) {
    const RectI vp = Viewport();
    const glm::ivec2 out = OutputSize();
    const RectI whole = area ? Intersection({0, 0, out.x, out.y}, *area) : RectI{0, 0, out.x, out.y};
    const SDL_Rect wholeRect{whole.x, whole.y, whole.w, whole.h};
    SDL_RenderSetClipRect(m_renderer, &wholeRect);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    // The bars are made by painting the whole region black and the viewport over it; a viewport
    // that fills the output skips this.
    if (vp.w != out.x || vp.h != out.y) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(m_renderer, &wholeRect);
    }
    // A gradient is bands of flat colour: as cheap as one clear, smooth enough for a sky.
    const int bands = background == backgroundBottom ? 1 : std::max(1, std::min(vp.h / 8, 48));
    for (int i = 0; i < bands; ++i) {
        // Edges are computed from `i` and not summed up, so neighbouring bands share an edge and
        // the last one ends at the viewport's bottom. A height of 100 gives 12 bands, the first
        // from 0 to 8 and the second from 8 to 16.
        const int y0 = vp.y + vp.h * i / bands, y1 = vp.y + vp.h * (i + 1) / bands;
        const SDL_Rect rect{vp.x, y0, vp.w, y1 - y0};
        if (y1 <= whole.y || y0 >= whole.y + whole.h) continue;
        // Each band takes the colour at its middle.
        const SDL_Color c = ToSdl(Lerp(background, backgroundBottom, bands == 1 ? 0.0f : (i + 0.5f) / bands));
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(m_renderer, &rect);
    }
    // Drawing starts clipped to the viewport, which keeps it off the bars; PushClip can only
    // narrow that.
    m_paintClip = area ? Intersection(vp, *area) : vp;
    ApplyClip();
}

void Renderer::EndFrame() {
    m_clips.clear();
    FootprintsOf(m_list, m_listFootprints);
    const std::uint64_t now = SDL_GetTicks64();
    // A picture that has not changed for this long is painted anyway; a setting of zero or less
    // turns that off.
    const bool heartbeat =
        m_heartbeatSeconds > 0 && static_cast<double>(now - m_paintedAtTicks) >= m_heartbeatSeconds * 1000.0;
    if (PlanPainting(!m_redrawOnlyChanges || m_invalid || heartbeat)) {
        m_drawCount = 0;
        // Counts paints, not calls, so frames that are not painted do not age the baked pictures
        // or their sightings.
        ++m_frame;
        m_bakesThisFrame = 0;
        // Once PlanPainting has returned true, no areas means the whole output.
        if (m_repainted.empty()) {
            Paint(nullptr);
        } else {
            for (RectI& area : m_repainted) PaintArea(area);
        }
        SDL_RenderSetClipRect(m_renderer, nullptr);
        m_invalid = false;
        m_newPicture = true;
        m_paintedAtTicks = now;
        ++m_framesPainted;
    }
    // The list kept is the picture on screen (when unpainted, it draws what the old one drew).
    std::swap(m_list, m_painted);
    // Swapped along with the lists, so that footprint `i` goes on describing command `i`.
    std::swap(m_listFootprints, m_paintedFootprints);
    m_list.clear();
}

// Returns whether to paint at all. On true, m_repainted holds the areas to paint, or is empty for
// the whole output.
bool Renderer::PlanPainting(bool everything) {
    m_repainted.clear();
    if (everything) return true;
    // An accelerated renderer's picture is gone after a present: a changed frame is painted whole.
    if (!m_software) return m_list != m_painted;
    if (!ChangedAreas(m_painted, m_paintedFootprints, m_list, m_listFootprints, m_repainted)) return true;
    if (m_repainted.empty()) return false;
    // Each area replays the command list once, so their number is limited.
    MergeAreas(m_repainted, MAX_REPAINTED_AREAS);
    long long changed = 0;
    for (const RectI& area : m_repainted) changed += Area(area);
    const glm::ivec2 out = OutputSize();
    // Above this share of the output one whole paint replaces the areas; emptying the list is what
    // tells EndFrame so.
    if (static_cast<double>(changed) > MAX_REPAINTED_SHARE * out.x * out.y) m_repainted.clear();
    return true;
}

// Reading clears the flag, so one painted picture is reported once, to the first caller.
bool Renderer::TakeNewPicture() {
    const bool fresh = m_newPicture;
    m_newPicture = false;
    return fresh;
}

// Paints one area and writes back the larger one if it had to grow. Each round adds bounds that
// were not inside yet, and these come from the finite command list, so the loop ends. A repeated
// round starts again from the background, which covers the smaller attempt.
void Renderer::PaintArea(RectI& area) {
    // Painted again, larger, until every clip-sensitive command it touches lies wholly inside.
    for (;;) {
        m_paintGrowth = {};
        Paint(&area);
        if (Area(m_paintGrowth) == 0 || Contains(area, m_paintGrowth)) return;
        area = Union(area, m_paintGrowth);
    }
}

// For draws whose pixels may come out differently when the clip cuts them. In a partial paint, a
// command that reaches outside the area asks PaintArea to grow by its bounds; in a whole paint
// m_paintArea is null and nothing is noted.
void Renderer::NoteClipSensitive() {
    if (m_paintArea && m_paintFootprint && !Contains(*m_paintArea, m_paintFootprint->bounds))
        m_paintGrowth = Union(m_paintGrowth, m_paintFootprint->bounds);
}

void Renderer::Paint(const RectI* area) {
    m_paintArea = area;
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const DrawCommand& c = m_list[i];
        m_paintFootprint = &m_listFootprints[i];
        // Clip commands are replayed even when they lie outside the area, because the commands
        // after them depend on the clip they set.
        if (area && c.kind != DrawCommand::Kind::Clip && !Overlaps(m_paintFootprint->bounds, *area)) continue;
        switch (c.kind) {
            case DrawCommand::Kind::Begin:
                PaintBackground(c.style.color, c.bottom, area);
                break;
            case DrawCommand::Kind::Clip:
                // Cut to the area as well, or a partial paint would spill over pixels that are to
                // stay.
                m_paintClip = area ? Intersection(c.rect, *area) : c.rect;
                ApplyClip();
                break;
            case DrawCommand::Kind::FillRect:
                PaintRect(c.local, c.style.color);
                break;
            case DrawCommand::Kind::FillQuad:
                PaintQuad(c.transform, c.local, c.style.color);
                break;
            case DrawCommand::Kind::Texture:
                DrawTexturedQuad(c.texture.get(), c.textureWidth, c.textureHeight, c.transform, c.local,
                                 c.source, c.style);
                break;
            case DrawCommand::Kind::Sprite:
                PaintSprite(c.sprite, c.transform, c.local, c.style);
                break;
            case DrawCommand::Kind::SlicedSprite:
                PaintSpriteSliced(c.sprite, c.transform, c.local, c.style, c.borderScale);
                break;
        }
    }
    // Both point at data owned elsewhere, and EndFrame swaps the footprints soon after, so they
    // are not kept beyond the replay.
    m_paintArea = nullptr;
    m_paintFootprint = nullptr;
}

// Callers fill the command in at once through the reference and do not hold it past the next Add.
DrawCommand& Renderer::Add(DrawCommand::Kind kind) {
    DrawCommand& command = m_list.emplace_back();
    command.kind = kind;
    return command;
}

RectI Renderer::CurrentClip() const {
    return m_clips.empty() ? Viewport() : m_clips.back();
}

void Renderer::PushClip(const RectI& rect) {
    // Cut to the clip in force, so a nested clip cannot draw outside its parent. One left without
    // area makes the paint methods skip their work.
    m_clips.push_back(Intersection(CurrentClip(), rect));
    Add(DrawCommand::Kind::Clip).rect = m_clips.back();
}

void Renderer::PopClip() {
    // A pop with nothing pushed just records the viewport again.
    if (!m_clips.empty()) m_clips.pop_back();
    Add(DrawCommand::Kind::Clip).rect = CurrentClip();
}

void Renderer::ApplyClip() {
    const SDL_Rect rect{m_paintClip.x, m_paintClip.y, m_paintClip.w, m_paintClip.h};
    SDL_RenderSetClipRect(m_renderer, &rect);
}

void Renderer::FillRect(const RectF& rect, const Color& color) {
    DrawCommand& c = Add(DrawCommand::Kind::FillRect);
    c.local = rect;
    c.style.color = color;
}

void Renderer::FillQuad(const glm::mat3& transform, const RectF& local, const Color& color) {
    DrawCommand& c = Add(DrawCommand::Kind::FillQuad);
    c.transform = transform;
    c.local = local;
    c.style.color = color;
}

void Renderer::PaintRect(const RectF& rect, const Color& color) {
    const RectI clip = m_paintClip;
    if (clip.w <= 0 || clip.h <= 0 || color.a <= 0) return;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    // The edges are rounded and not the size, so rectangles that share an edge meet exactly: x =
    // 10.4 with a width of 5.2 covers 10 to 16. A negative size is put in order first.
    const float x0 = std::round(std::min(rect.x, rect.x + rect.w)),
                y0 = std::round(std::min(rect.y, rect.y + rect.h));
    const float x1 = std::round(std::max(rect.x, rect.x + rect.w)),
                y1 = std::round(std::max(rect.y, rect.y + rect.h));
    const SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRectF(m_renderer, &r);
    ++m_drawCount;
}

void Renderer::PaintQuad(const glm::mat3& transform, const RectF& local, const Color& color) {
    const Corners c = CornersOf(transform, local);
    // An upright quad becomes a rectangle snapped to whole pixels, like FillRect's, and needs no
    // triangles.
    if (AxisAligned(c)) {
        PaintRect({c.p[0].x, c.p[0].y, c.p[2].x - c.p[0].x, c.p[2].y - c.p[0].y}, color);
        return;
    }
    const RectI clip = m_paintClip;
    if (clip.w <= 0 || clip.h <= 0 || color.a <= 0) return;
    const SDL_Color sc = ToSdl(color);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{c.p[i].x, c.p[i].y}, sc, {0, 0}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    NoteClipSensitive();
    SDL_RenderGeometry(m_renderer, nullptr, v, 4, INDICES, 6);
    ++m_drawCount;
}

// Trims both rectangles by the same share. False means that nothing lies on the output and there
// is nothing to copy.
bool Renderer::CutToOutput(SDL_Rect& src, SDL_FRect& dst) const {
    // SDL's software renderer copies a scaled picture that reaches past the output's edge
    // through a temporary surface made for that one copy; cutting it to the output first keeps
    // the copy direct. The source is cut to whole texels, which nearest sampling hides.
    const glm::ivec2 out = OutputSize();
    const float x0 = std::max(dst.x, 0.0f), y0 = std::max(dst.y, 0.0f);
    const float x1 = std::min(dst.x + dst.w, static_cast<float>(out.x));
    const float y1 = std::min(dst.y + dst.h, static_cast<float>(out.y));
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 == dst.x && y0 == dst.y && x1 == dst.x + dst.w && y1 == dst.y + dst.h) return true;
    // A source 32 texels wide drawn 64 pixels wide at x = -10 has sx = 0.5. With the right end
    // inside the output, the cut takes 5 texels off the left and leaves 27 for 54 pixels.
    const float sx = src.w / dst.w, sy = src.h / dst.h;
    const int u0 = src.x + static_cast<int>(std::floor((x0 - dst.x) * sx));
    const int v0 = src.y + static_cast<int>(std::floor((y0 - dst.y) * sy));
    const int u1 = src.x + static_cast<int>(std::ceil((x1 - dst.x) * sx));
    const int v1 = src.y + static_cast<int>(std::ceil((y1 - dst.y) * sy));
    // At least one texel is kept, so the copy does not get an empty source.
    src = {u0, v0, std::max(u1 - u0, 1), std::max(v1 - v0, 1)};
    dst = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Tries the cheaper ways first: a baked copy for atlas pictures on the software renderer, a plain
// copy when upright and unmirrored, a baked turned picture, and last two textured triangles.
// `style.flat` is not read here, as the caller has already picked the texture to match.
void Renderer::DrawTexturedQuad(SDL_Texture* texture, int textureWidth, int textureHeight,
                                const glm::mat3& transform, const RectF& local, const RectF& source,
                                const DrawStyle& style, bool opaque) {
    const RectI clip = m_paintClip;
    if (!texture || clip.w <= 0 || clip.h <= 0 || style.color.a <= 0) return;
    const Corners c = CornersOf(transform, local);
    const SDL_Color color = ToSdl(style.color);

    if (AxisAligned(c)) {
        // A flip in the style and a mirroring transform cancel out, hence the comparison: with
        // flipX set and corner 1 left of corner 0, the picture is drawn unmirrored.
        const bool mirrorX = style.flipX != (c.p[1].x < c.p[0].x);
        const bool mirrorY = style.flipY != (c.p[3].y < c.p[0].y);
        const bool atlas = m_software && texture && (texture == m_atlas || texture == m_atlasFlat);
        // An upright, unmirrored quad is a plain copy: the fastest path on every renderer.
        if (atlas || (!mirrorX && !mirrorY)) {
            SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.w),
                         static_cast<int>(source.h)};
            // Edges snap to whole pixels so quads that share an edge (tiles) meet without a seam.
            const float x0 = std::round(std::min(c.p[0].x, c.p[1].x)),
                        y0 = std::round(std::min(c.p[0].y, c.p[3].y));
            SDL_FRect dst{x0, y0, std::round(std::max(c.p[0].x, c.p[1].x)) - x0,
                          std::round(std::max(c.p[0].y, c.p[3].y)) - y0};
            // Rounding can leave a thin quad with no pixels: edges at 10.1 and 10.4 both become
            // 10.
            if (dst.w <= 0 || dst.h <= 0) return;
            // Opaque pictures need no blending, which is most of a software copy's cost.
            const bool solid = opaque && color.a == 255;
            // False means that no baked picture was to be had, and one of the ways below draws the
            // quad instead.
            if (atlas && CopyBaked(texture == m_atlasFlat, src, dst, mirrorX, mirrorY, color, solid)) {
                ++m_drawCount;
                return;
            }
            if (!mirrorX && !mirrorY) {
                if (m_software && !CutToOutput(src, dst)) return;
                // A copy at its own size gives the same pixels however it is clipped; a scaled one
                // may not.
                if (static_cast<float>(src.w) != dst.w || static_cast<float>(src.h) != dst.h)
                    NoteClipSensitive();
                if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(texture, color.a);
                SDL_RenderCopyF(m_renderer, texture, &src, &dst);
                // The blend mode belongs to the texture, which the other sprites share, so it is
                // put back for the next one that needs blending.
                if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                ++m_drawCount;
                return;
            }
        }
    }

    // Mirrored upright quads that CopyBaked turned down arrive here too, not just turned ones.
    if (m_software && texture && (texture == m_atlas || texture == m_atlasFlat)) {
        const SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.w),
                           static_cast<int>(source.h)};
        if (CopyBakedTurned(texture == m_atlasFlat, src, c.p, style.flipX, style.flipY, color)) {
            ++m_drawCount;
            return;
        }
    }
    // Texture coordinates run from 0 to 1 here, where SDL_RenderCopyF took texels. Only the
    // style's flips swap them, as a mirroring transform is already in the corners.
    float u0 = source.x / textureWidth, u1 = (source.x + source.w) / textureWidth;
    float v0 = source.y / textureHeight, v1 = (source.y + source.h) / textureHeight;
    if (style.flipX) std::swap(u0, u1);
    if (style.flipY) std::swap(v0, v1);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Vertex v[4] = {{{c.p[0].x, c.p[0].y}, color, {u0, v0}},
                             {{c.p[1].x, c.p[1].y}, color, {u1, v0}},
                             {{c.p[2].x, c.p[2].y}, color, {u1, v1}},
                             {{c.p[3].x, c.p[3].y}, color, {u0, v1}}};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    NoteClipSensitive();
    SDL_RenderGeometry(m_renderer, texture, v, 4, INDICES, 6);
    ++m_drawCount;
}

// Fills what both kinds of baked picture share. The caller has to add the flags and, for a turned
// picture, its edges and offsets.
Renderer::BakedKey Renderer::BakedKey::Of(const SDL_Rect& src, int width, int height, const SDL_Color& tint) {
    BakedKey key;
    key.x = src.x;
    key.y = src.y;
    key.w = src.w;
    key.h = src.h;
    key.dstW = width;
    key.dstH = height;
    key.color = Packed(tint);
    return key;
}

// Returns true once the picture is dealt with, even if nothing of it was visible, and false when
// the caller has to draw it another way.
bool Renderer::CopyBaked(bool flat, const SDL_Rect& src, const SDL_FRect& dst, bool mirrorX, bool mirrorY,
                         const SDL_Color& color, bool opaque) {
    const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    // Texels are read straight from the atlas pixel array below, so a source that reaches outside
    // it is refused here.
    if (dw * dh > MAX_BAKED_PIXELS || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 ||
        src.x + src.w > m_atlasWidth || src.y + src.h > m_atlasHeight)
        return false;
    const SDL_Rect place{static_cast<int>(dst.x), static_cast<int>(dst.y), dw, dh};
    const RectI clip = Intersection(m_paintClip, {place.x, place.y, place.w, place.h});
    // A picture wholly outside the clip counts as done, without using a cache slot or leaving a
    // sighting.
    if (clip.w <= 0 || clip.h <= 0) return true;

    BakedKey key = BakedKey::Of(src, dw, dh, color);
    // Whatever changes the baked pixels has to be in the key, or two different pictures would
    // share one. CopyBakedTurned sets bit 16, which keeps its pictures apart from these.
    key.flags =
        static_cast<std::uint8_t>((flat ? 1 : 0) | (mirrorX ? 2 : 0) | (mirrorY ? 4 : 0) | (opaque ? 8 : 0));
    std::uint32_t* locked = nullptr;
    int pitch = 0;
    Baked* slot = FindBaked(key, dw, dh, locked, pitch);
    if (!slot) return false;
    // Null after a cache hit, when the texture is already filled and just needs copying.
    if (locked) {
        // Nearest sampling the way SDL's scaling blitter does it, so a baked picture matches a
        // direct copy.
        const std::vector<std::uint32_t>& pixels = m_atlasSource->pixels();
        // Steps in 16.16 fixed point, starting half a step in. For 8 texels over 16 pixels the
        // step is 32768 and the start 16384, so columns 0 and 1 read texel 0 and columns 2 and 3
        // texel 1.
        const std::uint32_t incx = (static_cast<std::uint32_t>(src.w) << 16) / dw;
        const std::uint32_t incy = (static_cast<std::uint32_t>(src.h) << 16) / dh;
        std::uint32_t posy = incy / 2;
        for (int y = 0; y < dh; ++y, posy += incy) {
            int sy = static_cast<int>(posy >> 16);
            if (mirrorY) sy = src.h - 1 - sy;
            const std::uint32_t* row =
                pixels.data() + static_cast<std::size_t>(src.y + sy) * m_atlasWidth + src.x;
            // The pitch is in bytes, may be larger than the row, and covers pixels of four bytes.
            std::uint32_t* out = locked + y * (pitch / 4);
            std::uint32_t posx = incx / 2;
            for (int x = 0; x < dw; ++x, posx += incx) {
                int sx = static_cast<int>(posx >> 16);
                if (mirrorX) sx = src.w - 1 - sx;
                out[x] = Tinted(flat ? SpriteAtlas::Flat(row[sx]) : row[sx], color);
            }
        }
        SDL_UnlockTexture(slot->texture);
        // Slots are reused for solid and blended pictures alike, so the mode is set at each bake.
        SDL_SetTextureBlendMode(slot->texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    // The scratch texture can be larger than the picture, so only the part just filled is copied.
    const SDL_Rect part{0, 0, place.w, place.h};
    SDL_RenderCopy(m_renderer, slot->texture, &part, &place);
    return true;
}

// Bakes a turned picture as an upright copy of its bounding box, clear outside the quad. It works
// from corner 0 and the edges to corners 1 and 3, so the quad has to be a parallelogram, as an
// affine transform makes it. The result means the same as CopyBaked's.
bool Renderer::CopyBakedTurned(bool flat, const SDL_Rect& src, const glm::vec2 (&corners)[4], bool flipX,
                               bool flipY, const SDL_Color& color) {
    if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > m_atlasWidth ||
        src.y + src.h > m_atlasHeight)
        return false;
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const glm::vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Rounded outwards, so the box takes in each pixel the quad touches.
    const int bx = static_cast<int>(std::floor(minX)), by = static_cast<int>(std::floor(minY));
    const int bw = static_cast<int>(std::ceil(maxX)) - bx, bh = static_cast<int>(std::ceil(maxY)) - by;
    if (bw <= 0 || bh <= 0 || bw * bh > MAX_BAKED_PIXELS) return false;
    const SDL_Rect place{bx, by, bw, bh};
    const RectI clip = Intersection(m_paintClip, {bx, by, bw, bh});
    if (clip.w <= 0 || clip.h <= 0) return true;

    BakedKey key = BakedKey::Of(src, bw, bh, color);
    key.edgeX[0] = Sixtyfourths(corners[1].x - corners[0].x);
    key.edgeY[0] = Sixtyfourths(corners[1].y - corners[0].y);
    key.edgeX[1] = Sixtyfourths(corners[3].x - corners[0].x);
    key.edgeY[1] = Sixtyfourths(corners[3].y - corners[0].y);
    // Just the offset within the box goes into the key, so a move by whole pixels reuses the
    // picture. A corner at x = 12.25 in a box that starts at 12 gives 16.
    key.offsetX = Sixtyfourths(corners[0].x - bx);
    key.offsetY = Sixtyfourths(corners[0].y - by);
    key.flags = static_cast<std::uint8_t>((flat ? 1 : 0) | (flipX ? 2 : 0) | (flipY ? 4 : 0) | 16);
    // Taken from the rounded key and not from the corners, so that equal keys stand for equal
    // pixels.
    const float ex = key.edgeX[0] / 64.0f, ey = key.edgeY[0] / 64.0f;
    const float fx = key.edgeX[1] / 64.0f, fy = key.edgeY[1] / 64.0f;
    const float det = ex * fy - ey * fx;
    // The determinant is the quad's signed area; near zero the quad is a line and its edges have
    // no inverse.
    if (std::abs(det) < 1e-3f) return false;

    std::uint32_t* locked = nullptr;
    int pitch = 0;
    Baked* slot = FindBaked(key, bw, bh, locked, pitch);
    if (!slot) return false;
    if (locked) {
        // Each pixel centre maps back into the picture through the inverse of its two edges.
        const std::vector<std::uint32_t>& pixels = m_atlasSource->pixels();
        const float ox = key.offsetX / 64.0f, oy = key.offsetY / 64.0f;
        for (int y = 0; y < bh; ++y) {
            std::uint32_t* out = locked + y * (pitch / 4);
            const float qy = y + 0.5f - oy;
            // Only the columns the picture may cover are mapped back; the rest are clear.
            int first = 0, last = bw;
            // Along a row `s` and `t` are both linear in qx; these are their slopes and constants,
            // taken from the formulas in the loop below.
            NarrowToUnitSpan(fy / det, -qy * fx / det, ox, first, last);
            NarrowToUnitSpan(-ey / det, ex * qy / det, ox, first, last);
            std::fill(out, out + first, 0u);
            std::fill(out + last, out + bw, 0u);
            for (int x = first; x < last; ++x) {
                const float qx = x + 0.5f - ox;
                const float s = (qx * fy - qy * fx) / det, t = (ex * qy - ey * qx) / det;
                // The narrowed span has a margin, so this exact test still decides each pixel.
                if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f) {
                    out[x] = 0;
                    continue;
                }
                // `s` is below 1, but the product may round up to src.w, one texel past the end.
                int sx = std::min(static_cast<int>(s * src.w), src.w - 1);
                int sy = std::min(static_cast<int>(t * src.h), src.h - 1);
                if (flipX) sx = src.w - 1 - sx;
                if (flipY) sy = src.h - 1 - sy;
                const std::uint32_t p =
                    pixels[static_cast<std::size_t>(src.y + sy) * m_atlasWidth + src.x + sx];
                out[x] = Tinted(flat ? SpriteAtlas::Flat(p) : p, color);
            }
        }
        SDL_UnlockTexture(slot->texture);
        SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect part{0, 0, place.w, place.h};
    SDL_RenderCopy(m_renderer, slot->texture, &part, &place);
    return true;
}

// True for a key noted in this paint or the one before it. Entries whose frame is 0 are skipped;
// EndFrame raises m_frame before painting starts.
bool Renderer::SeenRecently(const BakedKey& key) const {
    for (const Sighting& sighting : m_sightings) {
        if (sighting.frame != 0 && sighting.frame + 1 >= m_frame && sighting.key == key) return true;
    }
    return false;
}

// Has three outcomes. A slot with null `pixels` is a hit, ready to copy. A slot with `pixels` set
// is locked, and the caller has to fill and unlock it. Null means the caller has to draw without a
// baked picture.
Renderer::Baked* Renderer::FindBaked(const BakedKey& key, int width, int height, std::uint32_t*& pixels,
                                     int& pitch) {
    pixels = nullptr;
    for (Baked& b : m_baked) {
        if (b.texture && b.key == key) {
            b.lastUsed = m_frame;
            return &b;
        }
    }
    Baked* slot = nullptr;
    // A picture gets a cache slot from its second sighting on, so one that changes each frame,
    // like a spinning sprite, does not push out steady ones. Sightings form a ring in which the
    // oldest is overwritten.
    if (!SeenRecently(key)) {
        m_sightings[m_nextSighting] = {key, m_frame};
        m_nextSighting = (m_nextSighting + 1) % SIGHTINGS;
    } else if (m_bakesThisFrame < BAKES_PER_FRAME) {
        // The limit spreads the cost of many new pictures over several frames; those beyond it
        // take the way below.
        slot = CacheSlot(width, height);
    }
    const bool cached = slot != nullptr;
    // Repainting only what changed leaves pictures painted frames ago beside new ones, so there
    // every picture is painted the one way; a whole paint may copy a passing one directly.
    if (!cached && m_redrawOnlyChanges) slot = Scratch(width, height);
    if (!slot) return nullptr;
    void* locked = nullptr;
    const SDL_Rect part{0, 0, width, height};
    if (SDL_LockTexture(slot->texture, &part, &locked, &pitch) != 0) {
        // The scratch texture is kept for another try, while a cached one that will not lock is
        // destroyed and its slot emptied.
        if (!cached) return nullptr;
        SDL_DestroyTexture(slot->texture);
        *slot = Baked{};
        return nullptr;
    }
    pixels = static_cast<std::uint32_t*>(locked);
    // The scratch slot gets a key too, but the search above covers just m_baked, so a scratch
    // picture is filled anew at each use.
    slot->key = key;
    slot->lastUsed = m_frame;
    if (cached) ++m_bakesThisFrame;
    return slot;
}

// Takes the first empty slot, or else the one used longest ago, and gives it a texture of exactly
// the size asked for.
Renderer::Baked* Renderer::CacheSlot(int width, int height) {
    Baked* slot = nullptr;
    for (Baked& b : m_baked) {
        if (!slot || !b.texture || (slot->texture && b.lastUsed < slot->lastUsed)) slot = &b;
        if (!slot->texture) break;
    }
    // When even the oldest slot was used in this paint, replacing it would have the pictures of
    // one frame evict each other.
    if (slot->texture && slot->lastUsed == m_frame) return nullptr;
    int tw = 0, th = 0;
    if (slot->texture) SDL_QueryTexture(slot->texture, nullptr, nullptr, &tw, &th);
    // A texture of the same size is refilled instead of being made again.
    if (slot->texture && (tw != width || th != height)) {
        SDL_DestroyTexture(slot->texture);
        slot->texture = nullptr;
    }
    if (!slot->texture) {
        slot->texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
        // The slot may still hold its old key here, but without a texture FindBaked's search
        // passes it over.
        if (!slot->texture) return nullptr;
        SDL_SetTextureScaleMode(slot->texture, SDL_ScaleModeNearest);
    }
    return slot;
}

Renderer::Baked* Renderer::Scratch(int width, int height) {
    if (m_scratch.texture && width <= m_scratchWidth && height <= m_scratchHeight) return &m_scratch;
    // Grown, never shrunk: a steady frame makes no texture.
    const int w = std::max(width, m_scratchWidth), h = std::max(height, m_scratchHeight);
    // Each side grows by itself: a 100x20 texture asked for 30x50 becomes 100x50. The old one is
    // destroyed after this succeeds, so a failure leaves it usable.
    SDL_Texture* texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    if (m_scratch.texture) SDL_DestroyTexture(m_scratch.texture);
    m_scratch.texture = texture;
    m_scratchWidth = w;
    m_scratchHeight = h;
    return &m_scratch;
}

// Keys hold positions in the atlas but not which atlas, so pictures and sightings both lose their
// meaning when EnsureAtlas switches it.
void Renderer::ClearBaked() {
    for (Baked& b : m_baked) {
        if (b.texture) SDL_DestroyTexture(b.texture);
        b = Baked{};
    }
    m_sightings.fill({});
}

void Renderer::DrawTexture(const Texture& texture, const glm::mat3& transform, const RectF& local,
                           const DrawStyle& style, const RectF* source) {
    if (!texture.valid()) return;
    DrawCommand& c = Add(DrawCommand::Kind::Texture);
    // Shares ownership, so the caller may drop its Texture before EndFrame paints the command.
    c.texture = texture.m_texture;
    c.textureWidth = texture.width();
    c.textureHeight = texture.height();
    c.transform = transform;
    c.local = local;
    c.source = source
                   ? *source
                   : RectF{0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    c.style = style;
}

// Holds one atlas at a time, so a switch to another atlas or version uploads again and drops the
// baked pictures. It has to succeed before AtlasTexture or the baking code is used. After a
// failure m_atlas stays null, and the next call tries again.
bool Renderer::EnsureAtlas(const SpriteAtlas& atlas) {
    if (m_atlas && m_atlasSource == &atlas && m_atlasVersion == atlas.version()) return true;
    if (m_atlas) SDL_DestroyTexture(m_atlas);
    if (m_atlasFlat) SDL_DestroyTexture(m_atlasFlat);
    ClearBaked();
    // Cleared before the early return below, so that textures already destroyed are not destroyed
    // again later.
    m_atlas = m_atlasFlat = nullptr;
    m_atlasSource = &atlas;
    m_atlasVersion = atlas.version();
    m_atlasWidth = atlas.width();
    m_atlasHeight = atlas.height();
    if (m_atlasWidth <= 0 || m_atlasHeight <= 0) return false;
    m_atlas = UploadAtlas(atlas.pixels());
    return m_atlas != nullptr;
}

SDL_Texture* Renderer::UploadAtlas(const std::vector<std::uint32_t>& pixels) {
    SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       m_atlasWidth, m_atlasHeight);
    if (!t) {
        Log::Error("Renderer: cannot make the {}x{} sprite atlas texture: {}", m_atlasWidth, m_atlasHeight,
                   SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels.data(), m_atlasWidth * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, ScaleMode());
    return t;
}

SDL_Texture* Renderer::AtlasTexture(bool flat) {
    // Goes on only for a white copy not made yet. That reads m_atlasSource, so EnsureAtlas has to
    // come first.
    if (!flat || m_atlasFlat) return flat ? m_atlasFlat : m_atlas;
    // The white copy is made the first time a silhouette is drawn; most screens never draw one.
    const std::vector<std::uint32_t>& pixels = m_atlasSource->pixels();
    std::vector<std::uint32_t> white(pixels.size());
    std::transform(pixels.begin(), pixels.end(), white.begin(), SpriteAtlas::Flat);
    m_atlasFlat = UploadAtlas(white);
    return m_atlasFlat;
}

DrawCommand* Renderer::AddSprite(DrawCommand::Kind kind, Sprite sprite, const glm::mat3& transform,
                                 const RectF& local, const DrawStyle& style) {
    // An empty sprite records nothing, and the null tells DrawSpriteSliced that there is no
    // command to finish.
    if (!sprite) return nullptr;
    DrawCommand& c = Add(kind);
    c.sprite = sprite;
    // Painting does not read this. It makes a command recorded after the atlas changed differ from
    // the same one recorded before.
    c.atlasVersion = sprite.atlas->version();
    c.transform = transform;
    c.local = local;
    c.style = style;
    return &c;
}

void Renderer::DrawSprite(Sprite sprite, const glm::mat3& transform, const RectF& local,
                          const DrawStyle& style) {
    AddSprite(DrawCommand::Kind::Sprite, sprite, transform, local, style);
}

void Renderer::DrawSpriteSliced(Sprite sprite, const glm::mat3& transform, const RectF& local,
                                const DrawStyle& style, float borderScale) {
    if (DrawCommand* c = AddSprite(DrawCommand::Kind::SlicedSprite, sprite, transform, local, style))
        c->borderScale = borderScale;
}

void Renderer::PaintSprite(Sprite sprite, const glm::mat3& transform, const RectF& local,
                           const DrawStyle& style) {
    // Comes before AtlasTexture and the size fields, which all describe the atlas loaded here.
    if (!sprite || !EnsureAtlas(*sprite.atlas)) return;
    const SpriteInfo* info = sprite.info();
    if (!info) return;
    const RectF source{static_cast<float>(info->x), static_cast<float>(info->y),
                       static_cast<float>(info->width), static_cast<float>(info->height)};
    DrawTexturedQuad(AtlasTexture(style.flat), m_atlasWidth, m_atlasHeight, transform, local, source, style,
                     info->opaque);
}

// Cuts the picture into nine cells: corners keep the border's scale, edges stretch one way and the
// middle both ways. Without borders it is drawn as a plain sprite.
void Renderer::PaintSpriteSliced(Sprite sprite, const glm::mat3& transform, const RectF& local,
                                 const DrawStyle& style, float borderScale) {
    if (!sprite || !EnsureAtlas(*sprite.atlas)) return;
    const SpriteInfo* info = sprite.info();
    if (!info) return;
    const glm::vec4 border = info->border;  // left, bottom, right, top
    if (border == glm::vec4(0.0f)) {
        PaintSprite(sprite, transform, local, style);
        return;
    }
    // Mirroring a sliced picture mirrors its layout too: flip the rectangle instead of the texels.
    RectF r = local;
    // x = 0 and w = 100 become x = 100 and w = -100: the same area, but with the left border now
    // on the right. The negative width also makes DrawTexturedQuad mirror each cell, which is why
    // the cells' own flips are turned off below.
    if (style.flipX) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (style.flipY) {
        r.y += r.h;
        r.h = -r.h;
    }
    DrawStyle cell = style;
    cell.flipX = cell.flipY = false;

    // Corners shrink together when the rectangle is smaller than the two borders.
    const float aw = std::abs(r.w), ah = std::abs(r.h);
    float left = border.x * borderScale, right = border.z * borderScale;
    float top = border.w * borderScale, bottom = border.y * borderScale;
    // Borders of 12 and 12 in a rectangle 18 wide give k = 0.75, so each becomes 9 and the middle
    // cell has no width and is skipped.
    if (left + right > aw && left + right > 0) {
        const float k = aw / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > ah && top + bottom > 0) {
        const float k = ah / (top + bottom);
        top *= k;
        bottom *= k;
    }
    // The borders were measured on positive sizes, so these signs turn them the way the rectangle
    // runs.
    const float sx = r.w < 0 ? -1.0f : 1.0f, sy = r.h < 0 ? -1.0f : 1.0f;
    const float xs[4] = {r.x, r.x + sx * left, r.x + r.w - sx * right, r.x + r.w};
    const float ys[4] = {r.y, r.y + sy * top, r.y + r.h - sy * bottom, r.y + r.h};
    // Source cuts stay in unscaled texels, as borderScale affects just the size on screen.
    const float us[4] = {static_cast<float>(info->x), info->x + border.x, info->x + info->width - border.z,
                         static_cast<float>(info->x + info->width)};
    // Picture rows run from the top, so the top border, border.w, comes first and the bottom one,
    // border.y, last.
    const float vs[4] = {static_cast<float>(info->y), info->y + border.w, info->y + info->height - border.y,
                         static_cast<float>(info->y + info->height)};
    SDL_Texture* texture = AtlasTexture(style.flat);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const RectF part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            RectF source{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
            // Borders that meet (a 24-pixel track with 12/12 borders) leave the middle no texels
            // of its own: it stretches the texel line at the seam instead of leaving a gap.
            if (col == 1 && source.w <= 0) source = {us[1] - 1, source.y, 1, source.h};
            if (row == 1 && source.h <= 0) source = {source.x, vs[1] - 1, source.w, 1};
            if (part.w == 0 || part.h == 0 || source.w <= 0 || source.h <= 0) continue;
            DrawTexturedQuad(texture, m_atlasWidth, m_atlasHeight, transform, part, source, cell);
        }
    }
}

void Renderer::DrawSpriteWorld(Sprite sprite, const glm::mat4& localToWorld, const DrawStyle& style) {
    const SpriteInfo* info = sprite.info();
    if (!info) return;
    // A picture 64 pixels square at 32 pixels per unit is 2 units wide. With its pivot at (0.5,
    // 0.5), the rectangle starts at (-1, 1) and has the size (2, -2).
    const float w = info->width / info->pixelsPerUnit, h = info->height / info->pixelsPerUnit;
    // World y points up, so the picture's top edge is the larger y and its height is negative.
    const RectF local{-info->pivot.x * w, (1.0f - info->pivot.y) * h, w, -h};
    // Flattens the transform to 2D: the x and y axes and the translation are kept, and depth is
    // dropped.
    glm::mat3 model(1.0f);
    model[0] = {localToWorld[0][0], localToWorld[0][1], 0};
    model[1] = {localToWorld[1][0], localToWorld[1][1], 0};
    model[2] = {localToWorld[3][0], localToWorld[3][1], 1};
    DrawSprite(sprite, WorldToScreenMatrix() * model, local, style);
}

Texture Renderer::CreateTexture(SDL_Surface* surface) {
    Texture texture;
    if (!surface) {
        Log::Error("Renderer: no surface to make a texture from");
        return texture;
    }
    // The last owner, be it a Texture or a recorded command, destroys the SDL texture. The surface
    // remains the caller's.
    texture.m_texture.reset(SDL_CreateTextureFromSurface(m_renderer, surface), SDL_DestroyTexture);
    if (!texture.m_texture) {
        Log::Error("Renderer: cannot make a {}x{} texture: {}", surface->w, surface->h, SDL_GetError());
        return texture;
    }
    texture.m_width = surface->w;
    texture.m_height = surface->h;
    SDL_SetTextureBlendMode(texture.sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.sdl(), ScaleMode());
    return texture;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    const glm::ivec2 size = OutputSize();
    width = size.x;
    height = size.y;
    // Sized before the checks, so after a failure the buffer still fits the width and height
    // reported.
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (width <= 0 || height <= 0) return false;
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, which is the order
    // PngWriter expects.
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        Log::Error("Renderer: cannot read the picture back: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (!ReadPixels(rgba, width, height)) {
        Log::Error("Screenshot {}: nothing was drawn to read", path);
        return false;
    }
    // Bars and background are opaque; keep the file opaque even where blending left alpha below 1.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (!PngWriter::Write(path, rgba.data(), width, height)) return false;
    Log::Info("Screenshot written: {} ({}x{})", path, width, height);
    return true;
}

}  // namespace engine
