#include "game/UI/VazozuRain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/store/ObjectPool.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/UI/VazozuRainDrop.h"

namespace game {

void VazozuRain::OnEnable() {
    isRaining = true;
    m_nextDropIn = 0.0f;
}

void VazozuRain::Update() {
    if (!isRaining) return;
    m_nextDropIn -= world().time().deltaTime();
    if (m_nextDropIn > 0.0f) return;
    SpawnDrop();
    m_nextDropIn = rainTimeInterver;
}

void VazozuRain::SpawnDrop() {
    const engine::RectTransform* frame = rainFrame.Get();
    const engine::RectTransform* own = engine::RectTransform::Of(*gameObject());
    if (!frame || !own || listRainObject.empty()) return;
    // The first drop of a rain just switched on comes before the UI has laid it out.
    if (!frame->laidOut() || !own->laidOut()) engine::Canvas::LayoutAll(world());
    if (!frame->laidOut() || !own->laidOut()) return;
    // The frame's box in this object's canvas units, y up from the bottom of this box.
    const engine::RectF& frameScreen = frame->screenRect();
    const engine::RectF& ownScreen = own->screenRect();
    if (ownScreen.w <= 0.0f || ownScreen.h <= 0.0f) return;
    const float unitsPerPixel = own->localRect().w / ownScreen.w;
    const float left = (frameScreen.x - ownScreen.x) * unitsPerPixel;
    const float right = left + frameScreen.w * unitsPerPixel;
    const float top = (ownScreen.y + ownScreen.h - frameScreen.y) * unitsPerPixel;
    const float height = frameScreen.h * unitsPerPixel;

    const float fallDistance = (isDirectFall ? STRAIGHT_FALL_HEIGHTS : SLANTED_FALL_HEIGHTS) * height;
    if (!m_prewarmed) Prewarm(fallDistance);

    engine::Random& random = world().random();
    const engine::PrefabHandle& prefab =
        listRainObject[static_cast<std::size_t>(random.Range(0, static_cast<int>(listRainObject.size())))];
    engine::GameObject* object = world().pool().Spawn(prefab, transform());
    if (!object) return;
    VazozuRainDrop* drop = object->GetComponent<VazozuRainDrop>();
    engine::RectTransform* box = engine::RectTransform::Of(*object);
    if (!drop || !box) {
        engine::Log::Error("{}: a rain drop needs a VazozuRainDrop and a RectTransform", prefab->file());
        world().pool().Despawn(object);
        return;
    }
    object->transform()->SetAsLastSibling();
    // Anchored at the bottom-left of the rain's box, so a drop's position is measured as above.
    box->anchorMin = box->anchorMax = {0.0f, 0.0f};
    box->anchoredPosition = {random.Range(left, right), top * START_ABOVE_TOP};
    drop->SetFallDirection(isDirectFall);
    drop->SetRandomProperties(fallDistance);
}

void VazozuRain::Prewarm(float fallDistance) {
    m_prewarmed = true;
    // Drops come at most once a frame; the slowest falls at its speed over the farthest depth.
    const float gap = std::max(rainTimeInterver, 1.0f / 60.0f);
    std::vector<engine::GameObject*> made;
    for (const engine::PrefabHandle& prefab : listRainObject) {
        engine::GameObject* first = world().pool().Spawn(prefab, transform());
        if (!first) continue;
        made.push_back(first);
        const VazozuRainDrop* drop = first->GetComponent<VazozuRainDrop>();
        if (!drop || drop->fallingSpeed <= 0.0f) continue;
        const float longestFall = fallDistance * VazozuRainDrop::MAX_DEPTH / drop->fallingSpeed;
        const int count = std::min(MAX_PREWARMED_DROPS, static_cast<int>(std::ceil(longestFall / gap)) + 1);
        for (int i = 1; i < count; ++i) {
            if (engine::GameObject* more = world().pool().Spawn(prefab, transform())) made.push_back(more);
        }
    }
    // Laid out while every drop shows, so the canvas's lists reach the size a full rain needs.
    engine::Canvas::LayoutAll(world());
    for (engine::GameObject* drop : made) world().pool().Despawn(drop);
}

TRICKSTEP_REGISTER_COMPONENT(VazozuRain) {
    type.Field("rainFrame", &VazozuRain::rainFrame)
        .Field("listRainObject", &VazozuRain::listRainObject)
        .Field("rainTimeInterver", &VazozuRain::rainTimeInterver)
        .Field("isDirectFall", &VazozuRain::isDirectFall)
        .Field("isRaining", &VazozuRain::isRaining);
}

}  // namespace game
