/*
 * Builds a small scene in the constructor, from sprite to window, render system and camera, so
 * that a test can run frames and read the picture back with Pixels.
 */
#include "tests/support/DrawnWorld.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"

namespace testing_support {

DrawnWorld::DrawnWorld() {
    world.sprites().LoadDocuments({{"Sprites/Test.json", nlohmann::json::parse(R"({ "sprites": [
        { "name": "White", "size": [16, 16], "pixelsPerUnit": 16, "shapes": [
            { "type": "rect", "at": [0, 0], "size": [16, 16], "color": "#FFFFFF" } ] } ] })")}});
    // Has to come before the render system is made, which is handed the window's renderer.
    opened = window.OpenOffscreen(WIDTH, HEIGHT);
    render = static_cast<engine::RenderSystem*>(
        world.AddSubsystem(std::make_unique<engine::RenderSystem>(window.renderer())));
    engine::GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    cam->transform()->SetPosition({0, 0, -10});
}

std::vector<std::uint8_t> DrawnWorld::Pixels() const {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // A missing renderer or a failed read gives an empty vector, never a partly filled one.
    if (!window.renderer() || !window.renderer()->ReadPixels(rgba, w, h)) rgba.clear();
    return rgba;
}

}  // namespace testing_support
