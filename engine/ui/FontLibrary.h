#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL_ttf.h>

namespace engine {

// Fonts for UI text, opened on first use and kept for the run (a service: `Get<FontLibrary>()`):
// a family name found through fontconfig ("DejaVu Sans", bold as "DejaVu Sans:bold"), or the path
// of a font file. A font that cannot be found or opened gives one error line per family and
// style, and null.
class FontLibrary {
public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    TTF_Font* Font(std::string_view family, bool bold, int pixelSize);
    // The font file fontconfig picks for the family ("" when it finds none).
    static std::string FindFile(std::string_view family, bool bold);

    static constexpr const char* DEFAULT_FAMILY = "DejaVu Sans";

private:
    const std::string& FileFor(std::string_view family, bool bold);

    std::map<std::pair<std::string, bool>, std::string, std::less<>> m_files;
    std::map<std::tuple<std::string, int>, TTF_Font*> m_fonts;
    std::map<std::string, bool, std::less<>> m_reported;
    bool m_initialised = false;
};

}  // namespace engine
