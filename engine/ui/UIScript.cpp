/*
 * Lets scripts press UI objects and read the labels on show. Click checks step by step that a
 * pointer at the object's centre would reach the handler meant to take the click, and only then
 * sends the press and release through the EventSystem. Texts walks the loaded scenes and gathers
 * the labels with their paths.
 */
#include "engine/ui/UIScript.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

void CollectTexts(GameObject& object, std::vector<std::pair<std::string, std::string>>& out) {
    // An inactive object ends the walk here, so its whole subtree is skipped; a disabled label
    // hides only its own text.
    if (object.IsDestroyed() || !object.activeInHierarchy()) return;
    if (const Text* label = object.GetComponent<Text>(); label && label->isActiveAndEnabled()) {
        out.emplace_back(object.Path(), label->text);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) CollectTexts(*object.child(i), out);
}

}  // namespace

bool UIScript::Click(World& world, std::string_view path, std::string& error) {
    const std::string name(path);
    EventSystem* events = EventSystem::Of(world);
    if (!events) {
        error = "cannot click " + name + ": the UI is not running";
        return false;
    }
    GameObject* target = world.Find(path);
    if (!target) {
        error = "cannot click " + name + ": no such object";
        return false;
    }
    if (!target->activeInHierarchy()) {
        error = "cannot click " + name + ": it is inactive";
        return false;
    }
    // Brings the boxes up to date first, since the centre used below is read from them.
    Canvas::LayoutAll(world);
    const RectTransform* rect = target->GetComponent<RectTransform>();
    if (!rect || !rect->laidOut()) {
        error = "cannot click " + name + ": it is not on an active canvas";
        return false;
    }
    // The handler can be the object itself or one above it, so a path to a button's label works
    // too.
    GameObject* handler = EventSystem::ClickTargetOf(target);
    if (!handler) {
        error = "cannot click " + name + ": nothing on it or above it takes clicks";
        return false;
    }
    if (const Selectable* control = handler->GetComponent<Selectable>();
        control && !control->IsInteractable()) {
        error = "cannot click " + name + ": " + (handler == target ? std::string("it") : handler->Path()) +
                " is not interactable";
        return false;
    }
    const glm::vec2 centre = rect->screenCenter();
    GameObject* hit = events->Raycast(centre);
    if (!hit) {
        error = "cannot click " + name + ": the pointer passes through its centre (no raycast target there)";
        return false;
    }
    // Compares handlers, not objects, so hitting a child graphic of the same button still counts.
    if (EventSystem::ClickTargetOf(hit) != handler) {
        error = "cannot click " + name + ": its centre is covered by " + hit->Path();
        return false;
    }
    // Press and release share one point and pointer id, with no drag between them.
    events->ProcessPointer(SCRIPT_POINTER_ID, centre, true);
    events->ProcessPointer(SCRIPT_POINTER_ID, centre, false);
    return true;
}

std::vector<std::pair<std::string, std::string>> UIScript::Texts(const World& world) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& scene : world.loadedScenes()) {
        if (!scene->isLoaded()) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) CollectTexts(*scene->root(i), texts);
    }
    return texts;
}

}  // namespace engine
