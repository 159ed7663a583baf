/*
 * Plays a reward as pieces that burst from a point and fly to a target, then runs the caller's
 * finish callback. Show creates the effect and starts IERun, which spawns one pooled piece a
 * frame; tween callbacks then carry each piece through Launch, Fly, Follow and Land. The finish
 * callback usually pays the reward, so every early exit runs it too, and CallOnce keeps a second
 * path from running it again. Positions are compared in one space, canvas units from the
 * viewport's centre, which PointOf produces.
 */
#include "game/Utilities/FxCurrency.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Utilities/Popups.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(FxCurrency) {
    type.Field("preGold", &FxCurrency::preGold)
        .Field("preGem", &FxCurrency::preGem)
        .Field("preXp", &FxCurrency::preXp)
        .Field("preStamina", &FxCurrency::preStamina)
        .Field("material", &FxCurrency::material)
        .Field("materialAtlas", &FxCurrency::materialAtlas);
}

namespace {

constexpr float BURST_SECONDS = 0.15f;
constexpr float BURST_SPREAD = 200.0f;
constexpr float MIN_DELAY = 0.1f;
constexpr float MAX_DELAY = 1.0f;
constexpr float MIN_FLIGHT = 0.4f;
constexpr float MAX_FLIGHT = 0.7f;
constexpr float MATERIAL_WAIT = 0.2f;

// The callback is emptied before it is called, so if the call itself leads back here, for example
// by destroying the effect, it does not run twice. The explicit null is needed because a
// moved-from std::function has an unspecified state.
void CallOnce(std::function<void()>& callback) {
    if (!callback) return;
    std::function<void()> call = std::move(callback);
    callback = nullptr;
    call();
}

// What one world's effects share: the latest one and the sprite its material pieces show.
struct Effects {
    engine::Ref<FxCurrency> latest;
    engine::Sprite materialSprite;
};

Effects& EffectsOf(engine::World& world) {
    return world.Local<Effects>();
}

}  // namespace

// Null until the first Show has made an effect; each later Show replaces the one returned here.
FxCurrency* FxCurrency::Instance(engine::World& world) {
    return EffectsOf(world).latest.Get();
}

engine::Sprite& FxCurrency::materialSprite(engine::World& world) {
    return EffectsOf(world).materialSprite;
}

// Returns null only when no effect could be created. An effect that has already paid, for want of
// a positive value or a template, is still returned.
FxCurrency* FxCurrency::Show(engine::World& world, glm::vec3 start, double value,
                             std::function<void()> onFinish, std::function<void()> onCollideFx,
                             engine::Transform* target, RewardType type) {
    engine::PrefabHandle prefab = world.resources().Load(PREFAB_PATH);
    engine::GameObject* layer = Popups::CanvasPopup4(world);
    if (!layer) {
        engine::Log::Warning("FxCurrency: no active object tagged \"{}\"; the coins fly at the scene root",
                             Popups::TAG_CANVAS_POPUP_4);
    }
    engine::GameObject* object =
        prefab ? engine::Instantiate(world, prefab, layer ? layer->transform() : nullptr) : nullptr;
    FxCurrency* fx = object ? object->GetComponent<FxCurrency>() : nullptr;
    if (!fx) {
        // The caller's coins must still arrive, just without the show.
        if (object) {
            engine::Log::Error("{}: no FxCurrency on the template", engine::Resources::FileOf(PREFAB_PATH));
            engine::Destroy(object);
        }
        if (onFinish) onFinish();
        return nullptr;
    }
    EffectsOf(world).latest = fx;
    fx->_vectorShow = start;
    fx->_onCollideFx = std::move(onCollideFx);
    fx->_onFinish = std::move(onFinish);
    fx->_value = value;
    fx->_type = type;
    fx->scale = 1.0f;
    fx->m_target = target;
    // With no target the pieces fly back to where they burst from.
    fx->m_lastTarget = target ? PointOf(*target) : start;
    // Written as a negation so that NaN is caught along with zero and negative values; all of them
    // pay at once and show no pieces.
    if (!(fx->_value > 0)) {
        CallOnce(fx->_onFinish);
        return fx;
    }
    if (!fx->PieceTemplate()) {
        engine::Log::Error("{}: no piece template for reward type {}", engine::Resources::FileOf(PREFAB_PATH),
                           static_cast<int>(type));
        CallOnce(fx->_onFinish);
        return fx;
    }
    // Started last, because the routine reads the type, start point and target set above.
    fx->StartCoroutine(fx->IERun());
    return fx;
}

// The atlas belongs to the latest effect, so Show has to come first. The sprite found is shared by
// the whole world and stays for later effects until it is replaced.
void FxCurrency::SetMaterialSprite(engine::World& world, std::string_view spriteName) {
    Effects& effects = EffectsOf(world);
    const FxCurrency* fx = effects.latest.Get();
    if (!fx) {
        engine::Log::Warning("FxCurrency: no effect yet whose material atlas holds \"{}\"", spriteName);
        return;
    }
    effects.materialSprite = fx->materialAtlas.Find(spriteName);
}

// Screen y runs down and the result's y runs up, hence the swapped subtraction. In a 1920 by 1080
// view at the origin with a scale factor of 2, a rect centred at (1160, 340) gives (100, 100). A
// transform with no rect, canvas or positive scale factor gives its plain position.
glm::vec3 FxCurrency::PointOf(const engine::Transform& transform) {
    const engine::RectTransform* rect = transform.gameObject()->GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas || canvas->scaleFactor() <= 0) return transform.position();
    const engine::RectI& view = engine::Canvas::viewport(transform.gameObject()->world());
    const glm::vec2 centre = rect->screenCenter();
    const float factor = canvas->scaleFactor();
    return {(centre.x - (static_cast<float>(view.x) + static_cast<float>(view.w) * 0.5f)) / factor,
            ((static_cast<float>(view.y) + static_cast<float>(view.h) * 0.5f) - centre.y) / factor, 0.0f};
}

engine::PrefabHandle FxCurrency::PieceTemplate() const {
    engine::PrefabHandle chosen;
    switch (_type) {
        case RewardType::Gem:
            chosen = preGem;
            break;
        case RewardType::Stamina:
            chosen = preStamina;
            break;
        case RewardType::Xp:
            chosen = preXp;
            break;
        case RewardType::RandomMaterial:
            chosen = material;
            break;
        default:
            break;
    }
    // Gold, types without a case and types whose own template is empty all use preGold, so the
    // result is null only when that is empty too.
    return chosen ? chosen : preGold;
}

engine::Routine FxCurrency::IERun() {
    // The wait gives the caller time to call SetMaterialSprite after Show, since each piece copies
    // the sprite as it is spawned.
    if (_type == RewardType::RandomMaterial) co_await engine::WaitForSeconds(MATERIAL_WAIT);
    _max = PIECE_COUNT;
    _count = 0;
    const engine::PrefabHandle prefab = PieceTemplate();
    while (_count < _max) {
        engine::GameObject* piece = world().pool().Spawn(prefab, transform());
        if (!piece) {
            // The spawn logged why; the last piece will never land, so pay out now.
            CallOnce(_onFinish);
            co_return;
        }
        engine::Transform* t = piece->transform();
        // Pooled pieces keep the rotation and scale of their last use, so they are set anew.
        t->SetLocalRotation(glm::quat(1, 0, 0, 0));
        if (_type == RewardType::Gold) t->SetLocalScale(glm::vec3(scale));
        if (_type == RewardType::RandomMaterial) {
            if (auto* image = piece->GetComponent<engine::Image>()) image->sprite = materialSprite(world());
        }
        // Must precede Launch, which takes the piece's current position as the middle of the
        // burst.
        SetPoint(*t, _vectorShow);
        Launch(*piece, _count);
        ++_count;
        // One piece a frame staggers the burst.
        co_await engine::WaitForEndOfFrame();
    }
}

void FxCurrency::Launch(engine::GameObject& piece, int n) {
    m_flights[static_cast<std::size_t>(n)].piece = &piece;
    engine::Tweens& tweens = engine::Tweens::Of(world());
    if (auto* image = piece.GetComponent<engine::Image>()) {
        // From the alpha the piece has: a new one the template's, a reused one where it was left.
        tweens.To(
            &piece, [image] { return image->color.a; }, [image](const float& a) { image->color.a = a; }, 1.0f,
            BURST_SECONDS);
    }
    engine::Transform* t = piece.transform();
    const glm::vec3 from = t->localPosition();
    // Each axis moves by up to 200 units either way: from x = 100 the piece ends between -100 and
    // 300. Depth is flattened to 0.
    const glm::vec3 to{from.x + world().random().Range(-BURST_SPREAD, BURST_SPREAD),
                       from.y + world().random().Range(-BURST_SPREAD, BURST_SPREAD), 0.0f};
    tweens
        .To(
            &piece, [t] { return t->localPosition(); }, [t](const glm::vec3& p) { t->SetLocalPosition(p); },
            to, BURST_SECONDS)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this, n] { Fly(n); });
}

void FxCurrency::Fly(int n) {
    Flight& flight = m_flights[static_cast<std::size_t>(n)];
    engine::GameObject* piece = flight.piece.Get();
    if (!piece) return;
    // Taken now, because the burst has only just brought the piece to its random spot. The
    // progress is zeroed before the tween is made, as the tween reads it for its starting value.
    flight.from = PointOfChild(*piece->transform());
    flight.t = 0;
    engine::Tweens::Of(world())
        .To(
            piece, [this, n] { return m_flights[static_cast<std::size_t>(n)].t; },
            [this, n](const float& t) { Follow(n, t); }, 1.0f, world().random().Range(MIN_FLIGHT, MAX_FLIGHT))
        .SetEase(engine::Ease::InSine)
        .SetDelay(world().random().Range(MIN_DELAY, MAX_DELAY))
        .OnComplete([this, n] { Land(n); });
}

// The target is looked up again at each step, so pieces follow a counter that moves. At t = 0.25,
// from (0, 0) to (400, 200), the piece is at (100, 50).
void FxCurrency::Follow(int n, float t) {
    Flight& flight = m_flights[static_cast<std::size_t>(n)];
    flight.t = t;
    engine::GameObject* piece = flight.piece.Get();
    if (!piece) return;
    const float u = std::clamp(t, 0.0f, 1.0f);
    SetPoint(*piece->transform(), flight.from + u * (TargetPoint() - flight.from));
}

void FxCurrency::Land(int n) {
    Flight& flight = m_flights[static_cast<std::size_t>(n)];
    engine::GameObject* piece = flight.piece.Get();
    if (!piece) return;
    // Cleared before the piece goes back to the pool, so this flight can no longer touch a piece
    // that another effect may reuse.
    flight.piece = nullptr;
    world().pool().Despawn(piece);
    if (_onCollideFx) _onCollideFx();
    // The payout hangs on the index of the piece launched last, not on a count of landed ones.
    if (n >= _max - 1) CallOnce(_onFinish);
}

void FxCurrency::OnDestroy() {
    for (Flight& flight : m_flights) {
        // The tweens are bound to the pieces but their callbacks use this effect, so they must
        // stop before it goes.
        if (engine::GameObject* piece = flight.piece.Get()) engine::KillTweens(world(), piece);
        flight.piece = nullptr;
    }
    // Callers credit their coins in onFinish: an effect cut short (a scene change) still pays.
    CallOnce(_onFinish);
}

// Turns a shared point into a position local to the effect, and PointOfChild reverses it: with the
// effect at (50, 0), the point (200, 100) becomes (150, 100).
void FxCurrency::SetPoint(engine::Transform& child, const glm::vec3& point) const {
    child.SetLocalPosition(point - PointOf(*transform()));
}

glm::vec3 FxCurrency::PointOfChild(const engine::Transform& child) const {
    return PointOf(*transform()) + child.localPosition();
}

// Remembers the last known point, so pieces still in flight have somewhere to go if the target
// disappears.
glm::vec3 FxCurrency::TargetPoint() {
    if (const engine::Transform* target = m_target.Get()) m_lastTarget = PointOf(*target);
    return m_lastTarget;
}

}  // namespace game
