#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace testing_support {

// A world that draws every frame into a 400x200 offscreen picture, through a main camera at the
// origin showing 10 units of height (20 pixels a unit), with a one-unit white sprite "White" in
// the atlas.
struct DrawnWorld {
    DrawnWorld();

    // The last drawn frame, RGBA rows from the top.
    std::vector<std::uint8_t> Pixels() const;

    engine::Window window;  // outlives the world, whose objects hold its textures
    engine::World world;
    bool opened = false;
    engine::RenderSystem* render = nullptr;
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 200;
};

}  // namespace testing_support
