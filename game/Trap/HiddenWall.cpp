/*
 * Reveals a hidden wall once, when it is struck from the chosen side. Start makes the tilemaps
 * transparent and stores the offset to the direction marker; OnCollisionEnter2D compares contact
 * normals with that offset and calls Reveal on a match. Reveal switches the wall to its visible,
 * solid state and starts IEBounce, which moves the body out and back and then raises the spikes of
 * a spiked wall.
 */
#include "game/Trap/HiddenWall.h"

#include <algorithm>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Tilemap.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(HiddenWall) {
    type.Field("bounceHeight", &HiddenWall::bounceHeight)
        .Field("duration", &HiddenWall::duration)
        .Field("tilemap", &HiddenWall::tilemap)
        .Field("spike", &HiddenWall::spike)
        .Field("platformEffector2D", &HiddenWall::platformEffector2D)
        .Field("rigidbody2d", &HiddenWall::rigidbody2d)
        .Field("direction", &HiddenWall::direction)
        .Field("isSpikeWall", &HiddenWall::isSpikeWall)
        .Field("timeToEmerge", &HiddenWall::timeToEmerge)
        .Field("isTriggered", &HiddenWall::isTriggered)
        .Field("revealedLayer", &HiddenWall::revealedLayer)
        .Field("springCue", &HiddenWall::springCue)
        .Field("spikeCue", &HiddenWall::spikeCue)
        .Check(&HiddenWall::CheckRevealedLayer);
}

namespace {
// Replaces the whole colour with white at this alpha, so a tint set on the tilemap does not
// survive.
void SetAlpha(engine::Tilemap* map, float alpha) {
    if (map) map->color = engine::Color::White().WithAlpha(alpha);
}
}  // namespace

bool HiddenWall::CheckRevealedLayer(std::string& error) {
    // A negative index means the name is unknown. An empty name passes, as it asks for no change
    // of layer.
    if (revealedLayer.empty() || world().services().Get<engine::Layers>().NameToLayer(revealedLayer) >= 0)
        return true;
    error = "revealedLayer: no layer \"" + revealedLayer + "\"";
    return false;
}

void HiddenWall::Start() {
    SetAlpha(tilemap.Get(), 0);
    SetAlpha(spike.Get(), 0);
    if (engine::Tilemap* spikes = spike.Get()) spikes->gameObject()->SetActive(false);
    // Without a marker the offset stays zero, which no normal of length 1 can match, so the wall
    // never springs.
    if (engine::Transform* marker = direction.Get())
        incomingDirection = marker->position() - transform()->position();
}

void HiddenWall::OnCollisionEnter2D(const engine::Collision2D& collision) {
    const glm::vec2 wanted(incomingDirection);
    for (int i = 0; i < collision.contactCount; ++i) {
        const glm::vec2 off = collision.GetContact(i).normal - wanted;
        // The limit is on the squared distance, so a normal may differ by only 1e-5: a marker
        // 0.999 units away gives 1e-6 and fails. The flag also stops a second matching contact of
        // the same collision, since Reveal sets it.
        if (glm::dot(off, off) < NORMAL_TOLERANCE_SQUARED && !isTriggered) Reveal();
    }
}

void HiddenWall::Reveal() {
    SetAlpha(tilemap.Get(), 1);
    if (!revealedLayer.empty()) {
        const int layer = world().services().Get<engine::Layers>().NameToLayer(revealedLayer);
        if (layer >= 0) gameObject()->SetLayer(layer);
    }
    StartCoroutine(IEBounce());
    if (engine::PlatformEffector2D* effector = platformEffector2D.Get()) effector->useOneWay = false;
    isTriggered = true;
    springCue.Play(world());
}

engine::Routine HiddenWall::IEBounce() {
    const glm::vec3 start = transform()->position();
    const float half = duration * 0.5f;
    // Speed is distance over half the time: with the defaults 2 / 0.1 = 20 units per second, out
    // for 0.1 seconds and back for as long.
    const glm::vec2 velocity = glm::vec2(incomingDirection) * (bounceHeight / half);
    if (engine::Rigidbody2D* body = rigidbody2d.Get()) body->SetVelocity(velocity);
    co_await engine::WaitForSeconds(half);
    if (engine::Rigidbody2D* body = rigidbody2d.Get()) body->SetVelocity(-velocity);
    co_await engine::WaitForSeconds(half);
    if (engine::Rigidbody2D* body = rigidbody2d.Get()) body->SetVelocity({0.0f, 0.0f});
    // The waits end on frames, not at the exact moment, so the way back may miss the start by a
    // little; this removes the error.
    transform()->SetPosition(start);
    co_await engine::WaitForSeconds(REST_BEFORE_SPIKES);

    engine::Tilemap* spikes = spike.Get();
    if (!isSpikeWall || !spikes) co_return;
    spikes->gameObject()->SetActive(true);
    spikes->gameObject()->tag = Constants::TAG_TRAP;
    SetAlpha(spikes, 1);
    spikeCue.Play(world());
    const glm::vec3 spikeStart = spikes->transform()->localPosition();
    const glm::vec3 spikeTarget = spikeStart + glm::vec3(0.0f, 1.0f, 0.0f);
    float elapsed = 0;
    // With timeToEmerge at 0 the loop and its division are skipped and the spikes go straight to
    // their target, 1 unit up in their parent's space.
    while (elapsed < timeToEmerge) {
        const float t = std::clamp(elapsed / timeToEmerge, 0.0f, 1.0f);
        spikes->transform()->SetLocalPosition(glm::mix(spikeStart, spikeTarget, t));
        elapsed += world().time().deltaTime();
        co_await engine::NextFrame();
        // Looked up again after each wait, because the spikes may have been destroyed in the
        // meantime.
        if (!(spikes = spike.Get())) co_return;
    }
    spikes->transform()->SetLocalPosition(spikeTarget);
}

}  // namespace game
