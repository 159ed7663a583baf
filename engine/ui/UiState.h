#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"

namespace engine {

class Canvas;
class Selectable;
class Text;

// What the UI keeps for one world: the screen its canvases cover (window pixels; the UI system
// keeps it current), its enabled canvases and the root canvases of the latest layout, its active
// selectables and the labels holding a texture. A world's canvases never lay out, hit or draw
// another world's.
struct UiState {
    glm::ivec2 windowSize{1280, 720};
    RectI viewport{0, 0, 1280, 720};
    unsigned layoutPass = 0;
    std::vector<Canvas*> enabledCanvases;  // in the order they were enabled
    std::vector<Canvas*> rootCanvases;     // of the latest layout, bottom first
    std::vector<Selectable*> activeSelectables;
    std::vector<Text*> texturedTexts;
    std::uint64_t rasterisations = 0;  // labels rendered in this world

    static UiState& Of(World& world) { return world.Local<UiState>(); }
};

}  // namespace engine
