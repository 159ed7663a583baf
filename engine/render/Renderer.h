#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/ChangedAreas.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"

namespace engine {

// A picture owned by a renderer, made from an SDL surface (the UI's rendered text, say).
// Move-only; it must not outlive the renderer that made it.
class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    bool valid() const { return m_texture != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    SDL_Texture* sdl() const { return m_texture.get(); }

private:
    friend class Renderer;
    std::shared_ptr<SDL_Texture> m_texture;  // shared with the draw lists that name it
    int m_width = 0;
    int m_height = 0;
};

// What a camera shows: the world point at the centre of the picture and half the visible height.
struct CameraView {
    glm::vec2 center{0.0f, 0.0f};
    float orthographicSize = 5.0f;
};

// Draws into a window or into an offscreen surface. All drawing is in output pixels; the world
// transforms of the current camera view turn world units into pixels.
//
// A quad is given as a rectangle `local` in some 2D space plus an affine `transform` (a glm::mat3
// acting on (x, y, 1)) from that space to output pixels. The picture's top-left texel lands on
// (local.x, local.y) and its bottom-right on (local.x + local.w, local.y + local.h); negative
// extents are fine (world space, where y points up, uses a negative h). Rotation, mirror and
// skew all come from the transform.
//
// A frame's calls are listed as they come and painted at EndFrame. A window keeps showing its
// last picture, so one that only redraws changes (SetRedrawOnlyChanges) leaves a frame whose
// list equals the last painted one unpainted and has nothing new to present; the work of an
// unchanged screen is then making the list, not filling its pixels. The software renderer keeps
// the picture it drew, so there a frame that changed a little repaints only the areas around the
// commands it changed (each command that touches one, in order, clipped to it).
class Renderer {
public:
    // `renderer` is not owned; `offscreen` is the surface a software renderer draws into, if any.
    explicit Renderer(SDL_Renderer* renderer, SDL_Surface* offscreen = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return m_renderer; }
    bool offscreen() const { return m_offscreen != nullptr; }
    bool software() const { return m_software; }

    // --- geometry of the output
    glm::ivec2 OutputSize() const;
    // The picture inside the output: the largest rectangle whose aspect lies within 16:9..21:9,
    // centred; the rest is bars.
    RectI Viewport() const;
    static RectI LetterboxViewport(int outputWidth, int outputHeight);
    static constexpr float MIN_ASPECT = 16.0f / 9.0f;
    static constexpr float MAX_ASPECT = 21.0f / 9.0f;

    // --- the camera
    void SetView(const CameraView& view) { m_view = view; }
    const CameraView& view() const { return m_view; }
    float PixelsPerUnit() const;
    glm::vec2 WorldToScreen(const glm::vec3& world) const;
    glm::vec3 ScreenToWorld(const glm::vec2& screen) const;
    // World (x, y) to output pixels, as an affine 2D matrix.
    glm::mat3 WorldToScreenMatrix() const;
    // The same rule for any output size, without a renderer (headless hit-tests, tests).
    static glm::vec2 WorldToScreen(const CameraView& view, const RectI& viewport, const glm::vec3& world);
    static glm::vec3 ScreenToWorld(const CameraView& view, const RectI& viewport, const glm::vec2& screen);

    // --- the frame
    // Paints the bars black and the viewport `background` (a vertical gradient down to
    // `backgroundBottom` when given), and opens a frame.
    void BeginFrame(const Color& background);
    void BeginFrame(const Color& background, const Color& backgroundBottom);
    // Ends the frame and paints it (unless it is unchanged and only changes are
    // redrawn); the window presents afterwards.
    void EndFrame();

    // --- unchanged frames
    void SetRedrawOnlyChanges(bool on) { m_redrawOnlyChanges = on; }
    // The next frame is painted whatever it holds (the window was exposed or resized, its
    // textures were lost).
    void Invalidate() { m_invalid = true; }
    // Paints at least every `seconds` even when nothing changed (0: never), for platforms that
    // do not keep a picture they were not given again.
    void SetHeartbeat(double seconds) { m_heartbeatSeconds = seconds; }
    // Frames painted so far; a frame left unpainted does not count.
    std::uint64_t framesPainted() const { return m_framesPainted; }
    // True once after a frame was painted: there is a new picture to present.
    bool TakeNewPicture();
    // The parts of the output the last painted frame repainted; empty when it painted all of it.
    const std::vector<RectI>& repaintedAreas() const { return m_repainted; }

    // Clipping in output pixels. Nested clips intersect; the viewport is the outermost clip.
    void PushClip(const RectI& rect);
    void PopClip();
    RectI CurrentClip() const;

    // --- drawing
    void FillRect(const RectF& rect, const Color& color);
    void FillQuad(const glm::mat3& transform, const RectF& local, const Color& color);
    // `source` picks a part of the texture in texels (the whole texture when null).
    void DrawTexture(const Texture& texture, const glm::mat3& transform, const RectF& local,
                     const DrawStyle& style, const RectF* source = nullptr);
    void DrawSprite(Sprite sprite, const glm::mat3& transform, const RectF& local, const DrawStyle& style);
    // Nine-slice: corners keep their size (border pixels times `borderScale`), edges and centre
    // stretch. Sprites without a border draw whole.
    void DrawSpriteSliced(Sprite sprite, const glm::mat3& transform, const RectF& local,
                          const DrawStyle& style, float borderScale = 1.0f);
    // A sprite at its own world size around its pivot, placed by `localToWorld`, through the camera.
    void DrawSpriteWorld(Sprite sprite, const glm::mat4& localToWorld, const DrawStyle& style);

    // --- textures and output
    // A texture from a surface (not consumed); an invalid texture and an error line on failure.
    Texture CreateTexture(SDL_Surface* surface);
    // The output as RGBA bytes, row by row from the top.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    // Writes the output as a PNG; false (and an error line) when it cannot.
    bool SaveScreenshot(const std::string& path) const;

    // Quads painted in the last painted frame (for tests and the frame budget).
    int drawCount() const { return m_drawCount; }

private:
    // Whether a changed frame is painted and where (m_repainted; empty for everywhere).
    bool PlanPainting(bool everything);
    // Paints the listed frame, all of it or only what lies in `area`.
    void Paint(const RectI* area);
    void PaintArea(RectI& area);
    // A copy SDL scales, or a triangle, may sample other pixels when cut by a clip smaller than
    // the one a full paint gives it: the area being painted then grows to take all of it.
    void NoteClipSensitive();
    void PaintBackground(const Color& background, const Color& backgroundBottom, const RectI* area);
    void PaintRect(const RectF& rect, const Color& color);
    void PaintQuad(const glm::mat3& transform, const RectF& local, const Color& color);
    void PaintSprite(Sprite sprite, const glm::mat3& transform, const RectF& local, const DrawStyle& style);
    void PaintSpriteSliced(Sprite sprite, const glm::mat3& transform, const RectF& local,
                           const DrawStyle& style, float borderScale);
    DrawCommand& Add(DrawCommand::Kind kind);
    // Lists a sprite's command; null (nothing listed) for the empty sprite.
    DrawCommand* AddSprite(DrawCommand::Kind kind, Sprite sprite, const glm::mat3& transform,
                           const RectF& local, const DrawStyle& style);
    bool EnsureAtlas(const SpriteAtlas& atlas);
    SDL_Texture* UploadAtlas(const std::vector<std::uint32_t>& pixels);
    // The atlas texture, or its white copy for flat-colour drawing.
    SDL_Texture* AtlasTexture(bool flat);
    SDL_ScaleMode ScaleMode() const;
    bool CutToOutput(SDL_Rect& src, SDL_FRect& dst) const;
    void DrawTexturedQuad(SDL_Texture* texture, int textureWidth, int textureHeight,
                          const glm::mat3& transform, const RectF& local, const RectF& source,
                          const DrawStyle& style, bool opaque = false);
    bool CopyBaked(bool flat, const SDL_Rect& src, const SDL_FRect& dst, bool mirrorX, bool mirrorY,
                   const SDL_Color& color, bool opaque);
    bool CopyBakedTurned(bool flat, const SDL_Rect& src, const glm::vec2 (&corners)[4], bool flipX,
                         bool flipY, const SDL_Color& color);
    struct Baked;
    struct BakedKey;
    // The cached picture of `key`, or a texture locked (`pixels`) to be painted with it: a slot of
    // the cache, or (redrawing only changes) the scratch texture for a picture not worth keeping,
    // so that it looks the same whether it came from the cache or not. Null: copy it directly.
    Baked* FindBaked(const BakedKey& key, int width, int height, std::uint32_t*& pixels, int& pitch);
    Baked* CacheSlot(int width, int height);
    Baked* Scratch(int width, int height);
    bool SeenRecently(const BakedKey& key) const;
    void ClearBaked();
    void ApplyClip();

    // The software renderer scales and tints a copy texel by texel through SDL's slowest
    // blitters; an atlas picture baked once at its drawn size and tint is a plain copy after.
    struct BakedKey {
        int x = 0, y = 0, w = 0, h = 0, dstW = 0, dstH = 0;
        // A turned picture's edges and sub-pixel offset, in 1/64 pixel.
        int edgeX[2] = {0, 0}, edgeY[2] = {0, 0}, offsetX = 0, offsetY = 0;
        std::uint32_t color = 0;
        std::uint8_t flags = 0;  // flat, mirrorX, mirrorY, opaque, turned
        // The atlas rectangle `src` drawn `width` x `height` in `tint`.
        static BakedKey Of(const SDL_Rect& src, int width, int height, const SDL_Color& tint);
        bool operator==(const BakedKey&) const = default;
    };
    struct Baked {
        BakedKey key;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    // A picture is kept only once it was asked for twice, in this frame or the one before, so
    // spinning or fading ones (particles, fades) are painted through the scratch texture and
    // never churn the cache.
    struct Sighting {
        BakedKey key;
        std::uint64_t frame = 0;
    };
    static constexpr int SIGHTINGS = 256;
    static constexpr int BAKED_SLOTS = 96;
    static constexpr int BAKES_PER_FRAME = 16;
    static constexpr int MAX_BAKED_PIXELS = 1 << 20;
    // Beyond these many areas, or this share of the output, a changed frame is painted whole.
    static constexpr int MAX_REPAINTED_AREAS = 12;
    static constexpr double MAX_REPAINTED_SHARE = 0.5;

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_offscreen = nullptr;
    bool m_software = false;
    CameraView m_view;
    std::vector<RectI> m_clips;  // while the frame is listed
    RectI m_paintClip;           // while it is painted
    DrawList m_list;             // the frame being listed
    DrawList m_painted;          // the last frame painted: what the window shows
    std::vector<Footprint> m_listFootprints, m_paintedFootprints;
    std::vector<RectI> m_repainted;
    const RectI* m_paintArea = nullptr;           // while only an area is painted
    const Footprint* m_paintFootprint = nullptr;  // of the command being painted
    RectI m_paintGrowth;
    bool m_redrawOnlyChanges = false;
    bool m_invalid = true;
    bool m_newPicture = false;
    double m_heartbeatSeconds = 0;
    std::uint64_t m_framesPainted = 0;
    std::uint64_t m_paintedAtTicks = 0;
    SDL_Texture* m_atlas = nullptr;
    SDL_Texture* m_atlasFlat = nullptr;
    int m_atlasWidth = 0;
    int m_atlasHeight = 0;
    const SpriteAtlas* m_atlasSource = nullptr;  // the atlas the textures were made from
    std::uint64_t m_atlasVersion = 0;
    int m_drawCount = 0;
    std::array<Baked, BAKED_SLOTS> m_baked{};
    std::array<Sighting, SIGHTINGS> m_sightings{};
    Baked m_scratch;
    int m_scratchWidth = 0, m_scratchHeight = 0;
    int m_nextSighting = 0;
    std::uint64_t m_frame = 0;
    int m_bakesThisFrame = 0;
};

}  // namespace engine
