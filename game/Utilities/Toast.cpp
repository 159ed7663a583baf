#include "game/Utilities/Toast.h"

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/store/Resources.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Utilities/GameStatics.h"
#include "game/Utilities/Popups.h"

namespace game {
namespace {

constexpr float POP_SECONDS = 0.3f;
constexpr float HOLD_SECONDS = 1.0f;
constexpr float FADE_SECONDS = 1.1f;
constexpr float CLOSE_MOVE_SECONDS = 0.5f;
constexpr float CLOSE_FADE_SECONDS = 0.55f;
constexpr glm::vec2 RENDER_START{0.0f, -125.0f};
constexpr float CLOSE_RENDER_Y = 300.0f;

// Every tween on the object itself, its transform or any of its components.
void KillTweensOn(engine::GameObject* object) {
    if (!object) return;
    engine::World& world = object->world();
    engine::KillTweens(world, object);
    for (const auto& component : object->components()) engine::KillTweens(world, component.get());
}

// A template is a toast when its root carries a Toast wired to its group, panel and label.
bool IsToastTemplate(const engine::GameObject& root) {
    const Toast* toast = root.GetComponent<Toast>();
    return toast && toast->Canvas && toast->Render && toast->TxtContent;
}

engine::Tween FadeCanvas(engine::CanvasGroup* group, float seconds) {
    return engine::DOFade(
        group, [group] { return group->alpha; }, [group](const float& alpha) { group->alpha = alpha; }, 0.0f,
        seconds);
}

// One world's toast and the layer a template load is under way for: one toast object per
// scene, so further messages are dropped until it is there.
struct ToastSlot {
    engine::Ref<Toast> instance;
    engine::Ref<engine::GameObject> loadingFor;
};

ToastSlot& SlotOf(engine::World& world) {
    return world.Local<ToastSlot>();
}

}  // namespace

Toast* Toast::Instance(engine::World& world) {
    return SlotOf(world).instance.Get();
}

void Toast::Show(engine::World& world, const std::string& content) {
    ToastSlot& slot = SlotOf(world);
    if (Toast* toast = slot.instance.Get()) {
        toast->Appear(content);
        return;
    }
    engine::GameObject* layer = Popups::CanvasPopup4(world);
    if (!layer) {
        engine::Log::Warning("Toast: no active object tagged \"{}\" to show \"{}\" under",
                             Popups::TAG_CANVAS_POPUP_4, content);
        return;
    }
    if (slot.loadingFor.Get() == layer) return;
    slot.loadingFor = layer;
    world.resources().LoadAsync(
        world.time(), PREFAB_PATH,
        [layerRef = engine::Ref<engine::GameObject>(layer), content](engine::PrefabHandle prefab) {
            // The layer went with its scene before the template came: the message went with it
            // (and its load no longer holds back the next scene's).
            engine::GameObject* parent = layerRef.Get();
            if (!parent) return;
            ToastSlot& loading = SlotOf(parent->world());
            if (loading.loadingFor == parent) loading.loadingFor = nullptr;
            if (!prefab) return;
            std::unique_ptr<engine::GameObject> root = prefab->Build(parent->world());
            if (!root || !IsToastTemplate(*root)) return;
            engine::GameObject* object = parent->world().Adopt(std::move(root), parent->transform());
            Toast* toast = object ? object->GetComponent<Toast>() : nullptr;
            if (!toast) return;
            loading.instance = toast;
            toast->Appear(content);
        });
}

void Toast::Appear(const std::string& content) {
    transform()->SetAsLastSibling();
    if (Bg) Bg->SetActive(false);
    // Parts of the toast destroyed from outside leave nothing to show the message on.
    if (IsStop || !Canvas || !Render || !TxtContent) return;
    IsStop = true;
    Canvas->alpha = 1.0f;
    Canvas->blocksRaycasts = true;
    TxtContent->text = content;
    engine::GameObject* label = TxtContent->gameObject();
    label->transform()->SetLocalScale(glm::vec3(0.0f));
    engine::RectTransform::Of(*Render)->anchoredPosition = RENDER_START;
    KillTweensOn(Render.Get());
    KillTweensOn(label);
    KillTweensOn(gameObject());
    engine::DOScale(label->transform(), glm::vec3(1.0f), POP_SECONDS)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([this] {
            isClosing = false;
            StartCoroutine(GameStatics::DoSomeThing(HOLD_SECONDS, [this] {
                isClosing = true;
                FadeOut();
            }));
        });
}

void Toast::FadeOut() {
    if (!Canvas) return;
    FadeCanvas(Canvas.Get(), FADE_SECONDS).SetEase(engine::Ease::InQuint).OnComplete([this] { Finished(); });
}

void Toast::Finished() {
    IsStop = false;
    // The faded toast stays in the scene; it must not catch the pointer while nobody sees it.
    if (Canvas) Canvas->blocksRaycasts = false;
    if (Bg) Bg->SetActive(false);
}

void Toast::OnCloseToast() {
    if (isClosing || GameStatics::IsAnimating(world())) return;
    isClosing = true;
    KillTweensOn(gameObject());
    KillTweensOn(Render.Get());
    KillTweensOn(Canvas ? Canvas->gameObject() : nullptr);
    if (!Canvas || !Render) return;
    engine::RectTransform* rect = engine::RectTransform::Of(*Render);
    engine::Tweens::Of(world())
        .To(
            rect, [rect] { return rect->anchoredPosition.y; },
            [rect](const float& y) { rect->anchoredPosition.y = y; }, CLOSE_RENDER_Y, CLOSE_MOVE_SECONDS)
        .SetEase(engine::Ease::InQuint);
    FadeCanvas(Canvas.Get(), CLOSE_FADE_SECONDS).SetEase(engine::Ease::InQuint).OnComplete([this] {
        Finished();
    });
}

TRICKSTEP_REGISTER_COMPONENT(Toast) {
    type.Field("Canvas", &Toast::Canvas)
        .Field("Render", &Toast::Render)
        .Field("TxtContent", &Toast::TxtContent)
        .Field("Bg", &Toast::Bg)
        .Method("OnCloseToast", &Toast::OnCloseToast);
}

}  // namespace game
