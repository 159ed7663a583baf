/*
 * Finds tagged canvas layers and remembers them per world. The public accessors share one lookup
 * and differ only in the cache slot and tag they pass. Slot and tag must belong to the same layer,
 * or one layer's object would be handed out as another.
 */
#include "game/Utilities/Popups.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {
namespace {

// The layers one world found so far.
struct Layers {
    engine::Ref<engine::GameObject> page;
    engine::Ref<engine::GameObject> popup1;
    engine::Ref<engine::GameObject> popup2;
    engine::Ref<engine::GameObject> popup3;
    engine::Ref<engine::GameObject> popup4;
    engine::Ref<engine::GameObject> popup5;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::GameObject> fx;
};

// `slot` is a pointer to member, which lets one function serve every field of Layers.
engine::GameObject* Lookup(engine::World& world, engine::Ref<engine::GameObject> Layers::*slot,
                           const char* tag) {
    // Held by reference so that the assignment below fills the world's own cache and not a copy.
    engine::Ref<engine::GameObject>& kept = world.Local<Layers>().*slot;
    if (engine::GameObject* cached = kept.Get()) return cached;
    // Reached when the slot was never filled or its object is gone. A search that finds nothing
    // leaves the slot empty, so the next call searches again.
    kept = world.FindWithTag(tag);
    return kept.Get();
}

}  // namespace

engine::GameObject* Popups::CanvasPage(engine::World& world) {
    return Lookup(world, &Layers::page, TAG_CANVAS_PAGE);
}
// The accessor without a number is popup layer 1.
engine::GameObject* Popups::CanvasPopup(engine::World& world) {
    return Lookup(world, &Layers::popup1, TAG_CANVAS_POPUP_1);
}
engine::GameObject* Popups::CanvasPopup2(engine::World& world) {
    return Lookup(world, &Layers::popup2, TAG_CANVAS_POPUP_2);
}
engine::GameObject* Popups::CanvasPopup3(engine::World& world) {
    return Lookup(world, &Layers::popup3, TAG_CANVAS_POPUP_3);
}
engine::GameObject* Popups::CanvasPopup4(engine::World& world) {
    return Lookup(world, &Layers::popup4, TAG_CANVAS_POPUP_4);
}
engine::GameObject* Popups::CanvasPopup5(engine::World& world) {
    return Lookup(world, &Layers::popup5, TAG_CANVAS_POPUP_5);
}
engine::GameObject* Popups::CanvasToast(engine::World& world) {
    return Lookup(world, &Layers::toast, TAG_CANVAS_TOAST);
}
engine::GameObject* Popups::CanvasFX(engine::World& world) {
    return Lookup(world, &Layers::fx, TAG_CANVAS_FX);
}

}  // namespace game
