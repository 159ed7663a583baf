#include "game/Utilities/Popups.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {
namespace {

engine::Ref<engine::GameObject> _canvasPage;
engine::Ref<engine::GameObject> _canvasPopup1;
engine::Ref<engine::GameObject> _canvasPopup2;
engine::Ref<engine::GameObject> _canvasPopup3;
engine::Ref<engine::GameObject> _canvasPopup4;
engine::Ref<engine::GameObject> _canvasPopup5;
engine::Ref<engine::GameObject> _canvasToast;
engine::Ref<engine::GameObject> _canvasFX;

engine::GameObject* Lookup(engine::Ref<engine::GameObject>& slot, const char* tag) {
    if (engine::GameObject* cached = slot.Get()) return cached;
    slot = engine::World::Current().FindWithTag(tag);
    return slot.Get();
}

}  // namespace

engine::GameObject* Popups::CanvasPage() {
    return Lookup(_canvasPage, TAG_CANVAS_PAGE);
}
engine::GameObject* Popups::CanvasPopup() {
    return Lookup(_canvasPopup1, TAG_CANVAS_POPUP_1);
}
engine::GameObject* Popups::CanvasPopup2() {
    return Lookup(_canvasPopup2, TAG_CANVAS_POPUP_2);
}
engine::GameObject* Popups::CanvasPopup3() {
    return Lookup(_canvasPopup3, TAG_CANVAS_POPUP_3);
}
engine::GameObject* Popups::CanvasPopup4() {
    return Lookup(_canvasPopup4, TAG_CANVAS_POPUP_4);
}
engine::GameObject* Popups::CanvasPopup5() {
    return Lookup(_canvasPopup5, TAG_CANVAS_POPUP_5);
}
engine::GameObject* Popups::CanvasToast() {
    return Lookup(_canvasToast, TAG_CANVAS_TOAST);
}
engine::GameObject* Popups::CanvasFX() {
    return Lookup(_canvasFX, TAG_CANVAS_FX);
}

}  // namespace game
