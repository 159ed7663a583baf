#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <SDL_ttf.h>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

enum class HorizontalAlignment { Left, Center, Right };

// Lines of a label in pixels of one font: words wrapped at spaces to a width (a word longer than
// the width breaks between letters), explicit "\n" breaks, and inline sprites written
// `<sprite name=CoinGold>` (or name="CoinGold"). A sprite is as tall as the font's ascent and as
// wide as its aspect makes it; it sits on the baseline. Other tags stay as written.
class TextLayout {
public:
    struct Piece {
        std::string text;  // empty for a sprite
        Sprite sprite;
        bool isSprite = false;
        float x = 0;  // from the start of the line
        float width = 0;
        float height = 0;  // sprites only
    };
    struct Line {
        std::size_t first = 0;
        std::size_t count = 0;
        float width = 0;
    };

    std::vector<Piece> pieces;
    std::vector<Line> lines;
    float lineHeight = 0;   // one line's box
    float lineAdvance = 0;  // top of one line to the top of the next
    float ascent = 0;
    float width = 0;  // the widest line
    float height = 0;

    // `wrapWidth` <= 0 does not wrap. `lineSpacing` multiplies the font's line skip.
    // Inline sprite tags name sprites of `sprites`.
    void Build(SpriteAtlas& sprites, TTF_Font* font, std::string_view text, float wrapWidth,
               float lineSpacing = 1.0f);
    // Where a line starts inside a box of `boxWidth`.
    float LineStart(std::size_t line, HorizontalAlignment alignment, float boxWidth) const;

private:
    struct Atom {
        enum Kind { Text, Space, Newline, SpriteTag } kind;
        std::string_view text;
        Sprite sprite;
        float width = 0;  // sprites only: text is measured in runs, as drawn
    };
    void Parse(SpriteAtlas& sprites, std::string_view text);
    float Measure(std::string_view text);
    float SpriteWidth(Sprite sprite) const;
    float LineWidth();
    void FlushLine();
    void Append(const Atom& atom);
    void AppendBrokenWord(std::string_view word, float wrapWidth);

    TTF_Font* m_font = nullptr;
    std::vector<Atom> m_atoms;
    std::vector<Atom> m_lineAtoms;
    std::string m_scratch;
    std::string m_run;
};

}  // namespace engine
