#pragma once

#include "engine/core/GameObject.h"

namespace engine {
class World;
}

namespace game {

// The canvas layers a scene author places and tags, found by tag in the given world the first
// time they are asked for and kept, per world, until their object is destroyed (a scene load),
// so a steady scene pays one liveness check per access. Each answers null when the world has
// no active object so tagged, and searches again on the next access.
class Popups {
public:
    static engine::GameObject* CanvasPage(engine::World& world);
    static engine::GameObject* CanvasPopup(engine::World& world);
    static engine::GameObject* CanvasPopup2(engine::World& world);
    static engine::GameObject* CanvasPopup3(engine::World& world);
    // Toasts and the coin fly effect are placed under this one.
    static engine::GameObject* CanvasPopup4(engine::World& world);
    static engine::GameObject* CanvasPopup5(engine::World& world);
    static engine::GameObject* CanvasToast(engine::World& world);
    static engine::GameObject* CanvasFX(engine::World& world);

    static constexpr const char* TAG_CANVAS_PAGE = "Canvas Page";
    static constexpr const char* TAG_CANVAS_POPUP_1 = "Canvas Popup 1";
    static constexpr const char* TAG_CANVAS_POPUP_2 = "Canvas Popup 2";
    static constexpr const char* TAG_CANVAS_POPUP_3 = "Canvas Popup 3";
    static constexpr const char* TAG_CANVAS_POPUP_4 = "Canvas Popup 4";
    static constexpr const char* TAG_CANVAS_POPUP_5 = "Canvas Popup 5";
    static constexpr const char* TAG_CANVAS_TOAST = "Canvas Toast";
    static constexpr const char* TAG_CANVAS_FX = "Canvas FX";
};

}  // namespace game
