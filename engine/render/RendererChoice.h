#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

namespace engine {

// Which SDL renderer a window gets. Left to itself SDL takes OpenGL wherever there is one, and on
// a machine without a GPU that is Mesa's software rasteriser: for flat 2D it costs several times
// what SDL's own software renderer does, and loading it alone takes about 170 ms and 75 MB. So a
// renderer named by the player (`requested`, else SDL_RENDER_DRIVER) is taken as it is; else a
// machine with no GPU to drive gets the software renderer straight away, and an accelerated
// renderer whose GL driver turns out to be a software one is swapped for it.
//
// Returns null (SDL's error set) when no renderer at all can be made; `description` says which
// one was taken and why.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync, const std::string& requested,
                                   std::string& description);

// True for the GL_RENDERER strings of software rasterisers (llvmpipe, softpipe, swrast and the
// like).
bool IsSoftwareGLRenderer(std::string_view glRenderer);

// What the machine tells without loading a GL driver: false only when GL can only be software
// (Mesa told to be, or on Linux no DRM render node and no NVIDIA device under `devices`).
bool MayHaveGpu(const std::filesystem::path& devices = "/dev");

// The names SDL's render drivers go by ("software", "opengl", ...), for the command line.
std::vector<std::string> RenderDriverNames();

}  // namespace engine
