#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

struct UiState;
class World;

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A label: UTF-8 text in a font (a fontconfig family or a font file), wrapped to its box,
// aligned in it, with inline sprites (`<sprite name=CoinGold>`). The text overflows the box
// rather than being cut, unless it shrinks to fit. Lines are rendered white once and tinted when drawn, so a
// change of colour or alpha costs nothing; the text, size, font, wrap width, spacing or horizontal alignment
// changing renders it again, once. Fonts load on the first drawn frame only, so headless runs never touch
// them.
class Text final : public Graphic {
public:
    std::string text;
    std::string font = "DejaVu Sans";
    bool bold = false;
    // Canvas units (reference pixels).
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // One line that takes a smaller font size when the text would not fit the box otherwise
    // (a counter that must show any number inside its panel).
    bool shrinkToFit = false;

    ~Text() override;

    // Lays out and renders the lines for a canvas scale if anything that shapes them changed;
    // true when there is something to draw.
    bool Prepare(float pixelScale);
    // The lines of the latest Prepare, in pixels.
    const TextLayout& layout() const { return m_layout; }
    // The rendered lines (null when there is nothing to draw).
    SDL_Surface* surface() const { return m_surface; }

    void Draw(Renderer& renderer, const Color& drawColor) override;
    // Out of sight, a label lets its picture go and renders it again when it comes back.
    void Culled() override;

    // Labels rendered in the world.
    static std::uint64_t rasterisationCount(World& world);
    // Drops the texture of every label of the world; call before the renderer that made them
    // goes away.
    static void ReleaseTextures(World& world);

    static HorizontalAlignment HorizontalOf(TextAlignment alignment);

private:
    void FreeSurface();
    void ReleaseTexture();

    // What the current picture was made from.
    std::string m_builtText;
    std::string m_builtFont;
    bool m_builtBold = false;
    int m_builtPixelSize = 0;
    int m_builtWrapWidth = 0;
    glm::ivec2 m_builtFitBox{0};
    float m_builtLineSpacing = 0;
    HorizontalAlignment m_builtAlignment = HorizontalAlignment::Left;
    bool m_built = false;

    TextLayout m_layout;
    SDL_Surface* m_surface = nullptr;
    Texture m_texture;
    const Renderer* m_textureRenderer = nullptr;
    bool m_textureStale = true;

    // The UI state whose list of textured labels holds this one, while it does.
    UiState* m_texturedIn = nullptr;
};

}  // namespace engine
