/*
 * Breaks a label's text into lines of text and sprite pieces, measured in pixels with SDL_ttf.
 * Build takes the font's metrics, Parse cuts the text into atoms (words, runs of spaces, newlines,
 * sprite tags), and Build then gathers these in m_lineAtoms until a line is full and FlushLine
 * turns them into pieces. A word too wide for a whole line goes through AppendBrokenWord. Atoms
 * hold views into the caller's text, so they are good only during Build, while pieces own copies
 * of theirs.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

// Bytes in a UTF-8 character, judged by its first byte: 0xC3 gives 2 and 0xE2 gives 3. A stray
// continuation byte counts as 1, so stepping through malformed text still moves forward.
std::size_t CodePointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// "<sprite name=CoinGold>" or "<sprite name=\"CoinGold\">" at the start of `text`: the tag's
// length and the name, else 0.
std::size_t SpriteTag(std::string_view text, std::string_view& name) {
    constexpr std::string_view open = "<sprite";
    if (!text.starts_with(open)) return 0;
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(open.size(), close - open.size());
    while (!inside.empty() && inside.front() == ' ') inside.remove_prefix(1);
    constexpr std::string_view key = "name=";
    if (!inside.starts_with(key)) return 0;
    inside.remove_prefix(key.size());
    while (!inside.empty() && inside.back() == ' ') inside.remove_suffix(1);
    // Only a matching pair is stripped; the size check keeps a lone quote from counting as both
    // ends.
    if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') &&
        inside.back() == inside.front()) {
        inside = inside.substr(1, inside.size() - 2);
    }
    // A space or quote left inside means more than a plain name, for instance a second attribute,
    // and the tag then stays as text.
    if (inside.empty() || inside.find_first_of(" \"'") != std::string_view::npos) return 0;
    name = inside;
    // For the unquoted example above, the closing bracket is at index 21 and the length is 22.
    return close + 1;
}

}  // namespace

float TextLayout::Measure(std::string_view text) {
    if (text.empty() || !m_font) return 0;
    // SDL_ttf needs a terminated string, which a view does not promise; the buffer is a member so
    // its memory is reused.
    m_scratch.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(m_font, m_scratch.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

// Scales the sprite to the font's ascent: with an ascent of 30, a 64 by 32 sprite is 60 wide. One
// without info or height takes no room.
float TextLayout::SpriteWidth(Sprite sprite) const {
    const SpriteInfo* info = sprite.info();
    if (!info || info->height <= 0) return 0;
    return ascent * static_cast<float>(info->width) / static_cast<float>(info->height);
}

void TextLayout::Parse(SpriteAtlas& sprites, std::string_view text) {
    m_atoms.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            m_atoms.push_back({Atom::Newline, text.substr(i, 1), {}, 0});
            ++i;
            continue;
        }
        if (c == ' ') {
            std::size_t end = i;
            while (end < text.size() && text[end] == ' ') ++end;
            const std::string_view run = text.substr(i, end - i);
            m_atoms.push_back({Atom::Space, run, {}, 0});
            i = end;
            continue;
        }
        std::string_view name;
        if (const std::size_t tag = c == '<' ? SpriteTag(text.substr(i), name) : 0) {
            const Sprite sprite = sprites.Named(name);
            m_atoms.push_back({Atom::SpriteTag, text.substr(i, tag), sprite, SpriteWidth(sprite)});
            i += tag;
            continue;
        }
        auto step = [&](std::size_t at) {
            return at + CodePointLength(static_cast<unsigned char>(text[at]));
        };
        // The first character is taken unchecked, so a bracket that opens no sprite tag becomes
        // plain text and the outer loop always advances.
        std::size_t end = step(i);
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' &&
               !(text[end] == '<' && SpriteTag(text.substr(end), name))) {
            end = step(end);
        }
        // A character cut off at the end of the text can announce more bytes than are left.
        end = std::min(end, text.size());
        const std::string_view run = text.substr(i, end - i);
        m_atoms.push_back({Atom::Text, run, {}, 0});
        i = end;
    }
}

void TextLayout::Append(const Atom& atom) {
    m_lineAtoms.push_back(atom);
}

// A word, a space, a sprite and another word give three pieces, as the space joins the first word.
// With nothing gathered it still adds a line, without pieces, which is how blank lines keep their
// height.
void TextLayout::FlushLine() {
    Line line;
    line.first = pieces.size();
    float x = 0;
    std::size_t i = 0;
    while (i < m_lineAtoms.size()) {
        Piece piece;
        piece.x = x;
        if (m_lineAtoms[i].kind == Atom::SpriteTag) {
            piece.isSprite = true;
            piece.sprite = m_lineAtoms[i].sprite;
            piece.width = m_lineAtoms[i].width;
            piece.height = ascent;
            ++i;
        } else {
            // Neighbouring words and spaces are one run, measured whole so kerning counts.
            while (i < m_lineAtoms.size() && m_lineAtoms[i].kind != Atom::SpriteTag) {
                piece.text.append(m_lineAtoms[i].text);
                ++i;
            }
            piece.width = Measure(piece.text);
        }
        x += piece.width;
        pieces.push_back(std::move(piece));
    }
    line.count = pieces.size() - line.first;
    line.width = x;
    width = std::max(width, x);
    lines.push_back(line);
    m_lineAtoms.clear();
}

// Fills the current line letter by letter and flushes it each time it is full. With letters 20
// wide and a width of 50, "abcde" on an empty line gives "ab" and "cd", and leaves "e" unflushed
// so that what follows can join it.
void TextLayout::AppendBrokenWord(std::string_view word, float wrapWidth) {
    std::size_t start = 0;
    while (start < word.size()) {
        std::size_t fit = start;
        for (std::size_t end = start; end < word.size();) {
            const std::size_t next =
                std::min(word.size(), end + CodePointLength(static_cast<unsigned char>(word[end])));
            // Puts the longer part on the line only to measure it together with what is already
            // there, then takes it off again.
            Append({Atom::Text, word.substr(start, next - start), {}, 0});
            const bool fits = LineWidth() <= wrapWidth;
            m_lineAtoms.pop_back();
            if (!fits) break;
            fit = next;
            end = next;
        }
        if (fit == start) {
            // What is already on the line takes up the room, so the same letter is tried again on
            // an empty line.
            if (!m_lineAtoms.empty()) {
                FlushLine();
                continue;
            }
            // Not even one letter fits: it gets a line of its own.
            fit = std::min(word.size(), start + CodePointLength(static_cast<unsigned char>(word[start])));
        }
        Append({Atom::Text, word.substr(start, fit - start), {}, 0});
        start = fit;
        if (start < word.size()) FlushLine();
    }
}

float TextLayout::LineWidth() {
    // Runs between sprites are measured whole, as they will be drawn, so kerning counts.
    float total = 0;
    m_run.clear();
    for (const Atom& a : m_lineAtoms) {
        if (a.kind == Atom::SpriteTag) {
            total += Measure(m_run) + a.width;
            m_run.clear();
        } else {
            m_run.append(a.text);
        }
    }
    return total + Measure(m_run);
}

void TextLayout::Build(SpriteAtlas& sprites, TTF_Font* font, std::string_view text, float wrapWidth,
                       float lineSpacing) {
    m_font = font;
    pieces.clear();
    lines.clear();
    m_lineAtoms.clear();
    width = height = 0;
    if (!font) return;
    lineHeight = static_cast<float>(TTF_FontHeight(font));
    lineAdvance = static_cast<float>(TTF_FontLineSkip(font)) * lineSpacing;
    // Must be set before Parse, which sizes sprites by it.
    ascent = static_cast<float>(TTF_FontAscent(font));
    if (text.empty()) return;
    Parse(sprites, text);

    const bool wrap = wrapWidth > 0;
    const Atom* pendingSpace = nullptr;
    for (std::size_t i = 0; i < m_atoms.size(); ++i) {
        const Atom& atom = m_atoms[i];
        if (atom.kind == Atom::Newline) {
            FlushLine();
            pendingSpace = nullptr;
            continue;
        }
        if (atom.kind == Atom::Space) {
            // Held back until a word follows, so spaces before a newline or at the end of the text
            // are dropped.
            pendingSpace = &atom;
            continue;
        }
        // Words and sprites with no space between them form one unit and move to the next line
        // together.
        std::size_t end = i;
        while (end < m_atoms.size() &&
               (m_atoms[end].kind == Atom::Text || m_atoms[end].kind == Atom::SpriteTag))
            ++end;
        const std::size_t mark = m_lineAtoms.size();
        if (pendingSpace) Append(*pendingSpace);
        pendingSpace = nullptr;
        for (std::size_t k = i; k < end; ++k) Append(m_atoms[k]);
        // With mark at 0 nothing stands before the word on this line, and moving it down would
        // only leave an empty line behind.
        if (wrap && mark > 0 && LineWidth() > wrapWidth) {
            // The word goes to the next line; the break swallows the spaces before it.
            m_lineAtoms.resize(mark);
            FlushLine();
            for (std::size_t k = i; k < end; ++k) Append(m_atoms[k]);
        }
        if (wrap && LineWidth() > wrapWidth) {
            // Too long even for a line of its own (after any leading spaces).
            m_lineAtoms.resize(m_lineAtoms.size() - (end - i));
            for (std::size_t k = i; k < end; ++k) {
                const Atom& part = m_atoms[k];
                if (part.kind == Atom::Text) {
                    AppendBrokenWord(part.text, wrapWidth);
                    continue;
                }
                Append(part);
                // A sprite alone on its line stays there even when too wide, since a new line
                // would give it no more room.
                if (m_lineAtoms.size() > 1 && LineWidth() > wrapWidth) {
                    m_lineAtoms.pop_back();
                    FlushLine();
                    Append(part);
                }
            }
        }
        // The loop's own increment then lands on the first atom after the word.
        i = end - 1;
    }
    // Closes the last line even when it is empty, so a text ending in a newline gets a blank line
    // after it.
    FlushLine();
    // Three lines with an advance of 40 and a line height of 44 are 124 high.
    height = lines.empty() ? 0 : lineAdvance * static_cast<float>(lines.size() - 1) + lineHeight;
}

float TextLayout::LineStart(std::size_t line, HorizontalAlignment alignment, float boxWidth) const {
    const float w = lines[line].width;
    switch (alignment) {
        case HorizontalAlignment::Left:
            return 0;
        case HorizontalAlignment::Center:
            return (boxWidth - w) * 0.5f;
        case HorizontalAlignment::Right:
            return boxWidth - w;
    }
    return 0;
}

}  // namespace engine
