/*
 * Picks and creates the SDL renderer for a window and records the reason. The choice runs from the
 * cheapest evidence to the dearest: a driver named in SDL's hint, then environment variables and
 * device nodes, and only then the GL driver's own string, which needs a live renderer. A software
 * renderer is the fallback whenever a branch yields null.
 */
#include "engine/render/RendererChoice.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string RendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

// The GL driver behind a GL renderer just made (its context is current), or "".
std::string GLRendererString(SDL_Renderer* renderer) {
    // The prefix also lets "opengles2" through; a null renderer has the name "" and stops here.
    if (!RendererName(renderer).starts_with("opengl")) return "";
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Unset, empty, "0" and "false" in either case are off; anything else, even "no", is on.
bool Truthy(const char* value) {
    return value && *value && std::string_view(value) != "0" && Lower(value) != "false";
}

}  // namespace

bool IsSoftwareGLRenderer(std::string_view glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic"}) {
        if (name.find(software) != std::string::npos) return true;
    }
    return false;
}

bool MayHaveGpu(const std::filesystem::path& devices) {
    if (Truthy(std::getenv("LIBGL_ALWAYS_SOFTWARE"))) return false;
    if (const char* gallium = std::getenv("GALLIUM_DRIVER")) {
        const std::string driver = Lower(gallium);
        if (driver == "llvmpipe" || driver == "softpipe") return false;
    }
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    if (std::filesystem::exists(devices / "nvidia0", ec)) return true;
    // With the error code, a missing "dri" directory gives an empty loop instead of an exception.
    // An entry such as "renderD128" counts, "card0" does not.
    for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", ec)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
#else
    (void)devices;
    return true;
#endif
}

std::vector<std::string> RenderDriverNames() {
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name) names.emplace_back(info.name);
    }
    return names;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync, const std::string& requested,
                                   std::string& description) {
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Override priority makes this win over the environment variable, so the hint read back below
    // is the requested name.
    if (!requested.empty())
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, requested.c_str(), SDL_HINT_OVERRIDE);
    SDL_Renderer* renderer = nullptr;
    if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER); named && *named) {
        renderer = SDL_CreateRenderer(window, -1, vsyncFlag);
        description = std::string("as asked (") + named + ")";
    } else if (!MayHaveGpu()) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsyncFlag);
        description = "no GPU to drive";
    } else {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
        const std::string gl = GLRendererString(renderer);
        if (IsSoftwareGLRenderer(gl)) {
            // The first renderer must go before the second is made, as SDL allows a window only
            // one.
            SDL_DestroyRenderer(renderer);
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsyncFlag);
            description = "the GL driver is a software one (" + gl + ")";
        } else {
            description = gl.empty() ? "accelerated" : "accelerated (" + gl + ")";
        }
    }
    if (!renderer) {
        // The error text is copied before the next attempt, which may overwrite it.
        description = "no other renderer could be made (" + std::string(SDL_GetError()) + ")";
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsyncFlag);
    }
    // Prefixes the driver really obtained, giving for example "software: no GPU to drive".
    if (renderer) description = RendererName(renderer) + ": " + description;
    return renderer;
}

}  // namespace engine
