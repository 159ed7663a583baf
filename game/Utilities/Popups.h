#pragma once

#include "engine/core/GameObject.h"

namespace game {

// The canvas layers a scene author places and tags, found by tag the first time they are asked
// for and kept until their object is destroyed (a scene load), so a steady scene pays one
// liveness check per access. Each answers null when the scene has no active object so tagged,
// and searches again on the next access.
class Popups {
public:
    static engine::GameObject* CanvasPage();
    static engine::GameObject* CanvasPopup();
    static engine::GameObject* CanvasPopup2();
    static engine::GameObject* CanvasPopup3();
    // Toasts and the coin fly effect are placed under this one.
    static engine::GameObject* CanvasPopup4();
    static engine::GameObject* CanvasPopup5();
    static engine::GameObject* CanvasToast();
    static engine::GameObject* CanvasFX();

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
