/*
 * Turns a label's text into a white picture on the CPU, uploads it as a texture and draws it
 * tinted, with inline sprites drawn separately on top. Draw calls Prepare, which lays the text out
 * through TextLayout and renders it into an SDL surface, or returns at once when the inputs match
 * those of the last build. The texture is made again only when the surface was replaced, the
 * renderer differs or the texture is not valid. A label with a texture is listed in the world's
 * UiState so that ReleaseTextures can reach it, and ReleaseTexture takes it off that list.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <SDL_ttf.h>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiState.h"

namespace engine {

HorizontalAlignment Text::HorizontalOf(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::TopLeft:
        case TextAlignment::Left:
        case TextAlignment::BottomLeft:
            return HorizontalAlignment::Left;
        case TextAlignment::Top:
        case TextAlignment::Center:
        case TextAlignment::Bottom:
            return HorizontalAlignment::Center;
        case TextAlignment::TopRight:
        case TextAlignment::Right:
        case TextAlignment::BottomRight:
            return HorizontalAlignment::Right;
    }
    // Reached only by a value outside the enum, since the cases above cover all nine.
    return HorizontalAlignment::Left;
}

// ReleaseTexture also takes the label off the UiState list, which would otherwise keep a pointer
// to a destroyed object.
Text::~Text() {
    FreeSurface();
    ReleaseTexture();
}

// Marks the texture stale because it no longer matches a surface; the next Draw that has one
// uploads again.
void Text::FreeSurface() {
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    m_textureStale = true;
}

// Leaves the surface and the m_built values alone, so the next Draw only has to upload the picture
// again, not render the text.
void Text::ReleaseTexture() {
    m_texture = Texture();
    m_textureRenderer = nullptr;
    m_textureStale = true;
    if (m_texturedIn) std::erase(m_texturedIn->texturedTexts, this);
    m_texturedIn = nullptr;
}

void Text::Culled() {
    if (!m_built) return;
    FreeSurface();
    ReleaseTexture();
    // Makes the next Prepare render again; left set, an unchanged label would match its old inputs
    // and report that it has no surface.
    m_built = false;
}

std::uint64_t Text::rasterisationCount(World& world) {
    return UiState::Of(world).rasterisations;
}

void Text::ReleaseTextures(World& world) {
    // Walks a copy, because each ReleaseTexture erases its label from the original list.
    const std::vector<Text*> textured = UiState::Of(world).texturedTexts;
    for (Text* t : textured) t->ReleaseTexture();
}

bool Text::Prepare(float pixelScale) {
    const RectTransform* rect = rectTransform();
    if (!rect) return false;
    // A fontSize of 36 at a scale of 1.5 gives 54 pixels; the lower bound keeps a tiny scale from
    // asking for size 0.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelScale)));
    const glm::ivec2 box{static_cast<int>(std::lround(rect->size().x * pixelScale)),
                         static_cast<int>(std::lround(rect->size().y * pixelScale))};
    // Inputs that do not matter in the current mode are held at 0, so resizing the box of a label
    // that neither wraps nor shrinks does not render it again. Shrinking turns wrapping off, and
    // so does a box that rounds to less than one pixel wide.
    const int wrapWidth = wrap && !shrinkToFit && box.x >= 1 ? box.x : 0;
    const glm::ivec2 fitBox = shrinkToFit ? box : glm::ivec2(0);
    const HorizontalAlignment horizontal = HorizontalOf(alignment);
    // A build that gave no surface is remembered too, and is not tried again until an input
    // changes or Culled clears m_built. Vertical alignment is not compared, since only Draw uses
    // it.
    if (m_built && m_builtText == text && m_builtFont == font && m_builtBold == bold &&
        m_builtPixelSize == pixelSize && m_builtWrapWidth == wrapWidth && m_builtFitBox == fitBox &&
        m_builtLineSpacing == lineSpacing && m_builtAlignment == horizontal) {
        return m_surface != nullptr;
    }
    m_built = true;
    m_builtText = text;
    m_builtFont = font;
    m_builtBold = bold;
    m_builtPixelSize = pixelSize;
    m_builtWrapWidth = wrapWidth;
    m_builtFitBox = fitBox;
    m_builtLineSpacing = lineSpacing;
    m_builtAlignment = horizontal;
    // The old surface goes before the early returns below, so a build that yields nothing cannot
    // leave the previous text showing.
    FreeSurface();

    int size = pixelSize;
    TTF_Font* ttf = world().services().Get<FontLibrary>().Font(font, bold, size);
    m_layout.Build(world().sprites(), ttf, text, static_cast<float>(wrapWidth), lineSpacing);
    // Width and height shrink about in proportion to the size; a step or two more settles it.
    while (ttf && fitBox.x >= 1 && fitBox.y >= 1 && size > 1 &&
           (m_layout.width > fitBox.x || m_layout.height > fitBox.y)) {
        // With a 100 by 40 box and a 200 by 40 layout at size 54, k is 0.5 and the next size is
        // 27. The upper bound of size - 1 makes every pass smaller whatever the rounding does, and
        // the loop ends at size 1 even if the text still does not fit.
        const float k = std::min(fitBox.x / m_layout.width, fitBox.y / m_layout.height);
        size = std::clamp(static_cast<int>(std::floor(static_cast<float>(size) * k)), 1, size - 1);
        ttf = world().services().Get<FontLibrary>().Font(font, bold, size);
        m_layout.Build(world().sprites(), ttf, text, 0.0f, lineSpacing);
    }
    if (!ttf || m_layout.lines.empty()) return false;
    // Rounded up so a fractional last pixel is kept; at least 1 because a text of spaces alone
    // gives a line of zero width.
    const int width = std::max(1, static_cast<int>(std::ceil(m_layout.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(m_layout.height)));
    // SDL fills a new surface with zeros, so what no glyph covers, such as the gaps left for
    // sprites, stays transparent.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) return false;
    ++UiState::Of(world()).rasterisations;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < m_layout.lines.size(); ++i) {
        const TextLayout::Line& line = m_layout.lines[i];
        // Lines align within the widest line here, not within the box; Draw then places the whole
        // block in the box.
        const float start = m_layout.LineStart(i, horizontal, static_cast<float>(width));
        for (std::size_t k = line.first; k < line.first + line.count; ++k) {
            const TextLayout::Piece& piece = m_layout.pieces[k];
            if (piece.isSprite || piece.text.empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(ttf, piece.text.c_str(), white);
            if (!glyphs) continue;
            // Pieces never overlap, so a plain copy keeps the glyphs' own coverage as alpha.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            SDL_Rect at{static_cast<int>(std::lround(start + piece.x)),
                        static_cast<int>(std::lround(m_layout.lineAdvance * static_cast<float>(i))),
                        glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, m_surface, &at);
            SDL_FreeSurface(glyphs);
        }
    }
    return true;
}

void Text::Draw(Renderer& renderer, const Color& drawColor) {
    const RectTransform* rect = rectTransform();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) return;
    const float scale = canvas->scaleFactor();
    if (scale <= 0 || !Prepare(scale)) return;
    if (m_textureStale || m_textureRenderer != &renderer || !m_texture.valid()) {
        m_texture = renderer.CreateTexture(m_surface);
        m_textureRenderer = &renderer;
        m_textureStale = false;
        // The label is listed once, however often its texture is remade, until ReleaseTexture
        // clears m_texturedIn.
        if (!m_texturedIn) {
            m_texturedIn = &UiState::Of(world());
            m_texturedIn->texturedTexts.push_back(this);
        }
    }
    if (!m_texture.valid()) return;

    // The block of lines placed in the box (canvas units, y up; `top` is the block's top edge).
    const RectF& box = rect->localRect();
    // The surface is in pixels, and dividing by the scale gives canvas units: 300 pixels at 1.5
    // are 200 units.
    const float blockWidth = static_cast<float>(m_surface->w) / scale;
    const float blockHeight = static_cast<float>(m_surface->h) / scale;
    float left = box.x;
    switch (HorizontalOf(alignment)) {
        case HorizontalAlignment::Left:
            break;
        case HorizontalAlignment::Center:
            left = box.x + (box.w - blockWidth) * 0.5f;
            break;
        case HorizontalAlignment::Right:
            left = box.x + box.w - blockWidth;
            break;
    }
    float top = box.y + box.h;
    switch (alignment) {
        case TextAlignment::Left:
        case TextAlignment::Center:
        case TextAlignment::Right:
            // For a box from 0 to 100 and a block 40 high, the top is 70 and the bottom 30, which
            // leaves 30 on both sides.
            top = box.y + (box.h + blockHeight) * 0.5f;
            break;
        case TextAlignment::BottomLeft:
        case TextAlignment::Bottom:
        case TextAlignment::BottomRight:
            top = box.y + blockHeight;
            break;
        default:
            break;
    }
    const glm::mat3& toScreen = rect->localToScreen();
    DrawStyle style;
    style.color = drawColor;
    // The height is negative because the picture's rows run down from `top` while y points up.
    renderer.DrawTexture(m_texture, toScreen, {left, top, blockWidth, -blockHeight}, style);

    // Inline sprites keep their own colours; only the label's alpha reaches them.
    DrawStyle spriteStyle;
    spriteStyle.color = Color::White().WithAlpha(drawColor.a);
    const HorizontalAlignment horizontal = HorizontalOf(alignment);
    for (std::size_t i = 0; i < m_layout.lines.size(); ++i) {
        const TextLayout::Line& line = m_layout.lines[i];
        // The same block width as in Prepare, so each sprite lands in the gap left for it between
        // the glyphs.
        const float start = m_layout.LineStart(i, horizontal, static_cast<float>(m_surface->w));
        for (std::size_t k = line.first; k < line.first + line.count; ++k) {
            const TextLayout::Piece& piece = m_layout.pieces[k];
            if (!piece.isSprite || !piece.sprite) continue;
            const float x = left + (start + piece.x) / scale;
            const float y = top - (m_layout.lineAdvance * static_cast<float>(i)) / scale;
            renderer.DrawSprite(piece.sprite, toScreen, {x, y, piece.width / scale, -piece.height / scale},
                                spriteStyle);
        }
    }
}

// The Upper, Middle and Lower names are second spellings of the same nine values, so either set
// can be used.
TRICKSTEP_REGISTER_ENUM(TextAlignment, {{"TopLeft", TextAlignment::TopLeft},
                                        {"Top", TextAlignment::Top},
                                        {"TopRight", TextAlignment::TopRight},
                                        {"Left", TextAlignment::Left},
                                        {"Center", TextAlignment::Center},
                                        {"Right", TextAlignment::Right},
                                        {"BottomLeft", TextAlignment::BottomLeft},
                                        {"Bottom", TextAlignment::Bottom},
                                        {"BottomRight", TextAlignment::BottomRight},
                                        {"UpperLeft", TextAlignment::TopLeft},
                                        {"UpperCenter", TextAlignment::Top},
                                        {"UpperRight", TextAlignment::TopRight},
                                        {"MiddleLeft", TextAlignment::Left},
                                        {"MiddleCenter", TextAlignment::Center},
                                        {"MiddleRight", TextAlignment::Right},
                                        {"LowerLeft", TextAlignment::BottomLeft},
                                        {"LowerCenter", TextAlignment::Bottom},
                                        {"LowerRight", TextAlignment::BottomRight}});

TRICKSTEP_REGISTER_COMPONENT(Text) {
    type.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("bold", &Text::bold)
        .Field("fontSize", &Text::fontSize)
        .Field("shrinkToFit", &Text::shrinkToFit)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing);
}

}  // namespace engine
