/*
 * Builds ordinary UI objects for the SDK screens: MakeCanvas gives the root, and the other
 * builders add a child under the parent they are handed. MakeButton reuses MakeImage's object for
 * its face and puts a MakeLabel child on it. Images and buttons come back without a layout, so the
 * caller sizes them with Place or Stretch.
 */
#include "engine/sdk/OverlayWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::overlay_ui {

GameObject* MakeCanvas(World& world, const char* name, int sortingOrder) {
    GameObject* root = world.CreateGameObject(name, nullptr, &world.PersistentScene());
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return root;
}

Image* MakeImage(GameObject& parent, const char* name, const Color& color) {
    GameObject* object = parent.world().CreateGameObject(name, parent.transform());
    auto* image = object->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* MakeLabel(GameObject& parent, const char* name, const std::string& text, float fontSize,
                const Color& color) {
    GameObject* object = parent.world().CreateGameObject(name, parent.transform());
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = TextAlignment::Center;
    // The label covers its whole parent, so as a pointer target it would sit over the button it
    // names.
    label->raycastTarget = false;
    RectTransform::Of(*object)->Stretch();
    return label;
}

Button* MakeButton(GameObject& parent, const char* name, const std::string& label, const Color& color) {
    GameObject* object = MakeImage(parent, name, color)->gameObject();
    auto* button = object->AddComponent<Button>();
    // AdOverlay::Open finds this child by the name "Label" to change its text and size.
    MakeLabel(*object, "Label", label, 40.0f, Color::White());
    return button;
}

RectTransform* Place(GameObject& object, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size) {
    RectTransform* rect = RectTransform::Of(object);
    // Both anchors are the same point, so sizeDelta is the box's own size, not a margin.
    rect->SetAnchors(anchor, anchor);
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

}  // namespace engine::overlay_ui
