#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class World;
}  // namespace engine

// Small builders for the offline SDKs' screens (ad overlay, banner, consent forms): plain UI
// objects in the persistent scene, so headless runs and scripts see and click them.
namespace engine::overlay_ui {

// A root canvas in the persistent scene of `world`.
GameObject* MakeCanvas(World& world, const char* name, int sortingOrder);
Image* MakeImage(GameObject& parent, const char* name, const Color& color);
// A centred label filling its parent, not a pointer target.
Text* MakeLabel(GameObject& parent, const char* name, const std::string& text, float fontSize,
                const Color& color);
// A flat button with a white label.
Button* MakeButton(GameObject& parent, const char* name, const std::string& label, const Color& color);
// Anchors the box at `anchor` with its `pivot` there, offset by `position`, of `size`.
RectTransform* Place(GameObject& object, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size);

}  // namespace engine::overlay_ui
