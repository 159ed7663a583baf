/*
 * Opens fonts for UI text on demand through two caches: family and style lead to a file path, then
 * path and pixel size lead to an open SDL_ttf font. Failures are kept in both caches too, so a
 * missing font is not searched for again with every label. The library owns the fonts it hands out
 * and closes them in its destructor, so callers must neither close one nor use it after that.
 */
#include "engine/ui/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

// Fonts have to be closed before TTF_Quit; null entries are remembered failures.
FontLibrary::~FontLibrary() {
    for (auto& [key, font] : m_fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (m_initialised) TTF_Quit();
}

std::string FontLibrary::FindFile(std::string_view family, bool bold) {
    std::string found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    std::string name(family);
    if (bold) name += ":bold";
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                // The string belongs to the match pattern, so it is copied out before that pattern
                // is destroyed.
                found = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

const std::string& FontLibrary::FileFor(std::string_view family, bool bold) {
    auto key = std::make_pair(std::string(family), bold);
    auto it = m_files.find(key);
    if (it != m_files.end()) return it->second;
    // A path names its file directly; anything else is a fontconfig family.
    std::error_code ec;
    std::string file = std::filesystem::is_regular_file(std::filesystem::path(family), ec)
                           ? std::string(family)
                           : FindFile(family, bold);
    // Map entries stay put when others are added, so the returned reference outlives later calls.
    // An empty path is stored as well.
    return m_files.emplace(std::move(key), std::move(file)).first->second;
}

TTF_Font* FontLibrary::Font(std::string_view family, bool bold, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    if (!m_initialised) {
        if (TTF_Init() != 0) {
            Log::Error("UI text: cannot start SDL_ttf: {}", TTF_GetError());
            return nullptr;
        }
        // Set only on success, so a failed start is tried again at the next call.
        m_initialised = true;
    }
    const std::string& file = FileFor(family.empty() ? std::string_view(DEFAULT_FAMILY) : family, bold);
    auto key = std::make_tuple(file, pixelSize);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        const std::string what = std::string(family) + (bold ? ":bold" : "");
        if (m_reported.emplace(what, true).second) {
            Log::Error("UI text: no usable font for \"{}\" ({}); labels in it are not drawn", what,
                       file.empty() ? std::string("fontconfig found none") : TTF_GetError());
        }
    }
    // Null is stored too, which stops a failed open from being repeated for this file and size.
    // Families that resolve to the same file share one font per size.
    m_fonts.emplace(std::move(key), font);
    return font;
}

}  // namespace engine
