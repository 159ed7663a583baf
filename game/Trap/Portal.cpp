/*
 * Starts a teleport trip when the player enters and tidies up after it. Enter checks the teleport,
 * raises onPortalTrigger, launches the marker and picks a clean-up routine for a one-time or a
 * reusable teleport. Two flags on the Teleport tie this together: isTeleportReady admits a trip,
 * and isOnteleDuration blocks re-arming until IEReusableCleanUp clears it. OnTriggerExit2D re-arms
 * the teleport after a delay.
 */
#include "game/Trap/Portal.h"

#include <exception>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tweens.h"
#include "game/Trap/ArcMovement.h"
#include "game/Trap/Teleport.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Portal) {
    type.Field("collider2d", &Portal::collider2d)
        .Field("teleport", &Portal::teleport)
        .Field("arcMovement", &Portal::arcMovement)
        .Field("portalIndex", &Portal::portalIndex)
        .Field("enterCue", &Portal::enterCue)
        .Field("exitCue", &Portal::exitCue);
}

namespace {
// Scales the portal from its size now down to nothing.
void ShrinkAway(engine::Transform* portal) {
    if (!portal) return;
    // The size is read once and multiplied by a factor running from 1 to 0, so the portal keeps
    // its proportions: a scale of (2, 3, 1) passes through (1, 1.5, 0.5).
    const glm::vec3 scale = portal->localScale();
    engine::Tweens::Of(portal->world())
        .To(
            portal, [] { return 1.0f; },
            [portal, scale](const float& value) { portal->SetLocalScale(scale * value); }, 0.0f,
            Portal::SHRINK_TIME);
    engine::Log::Info("Done one direction");
}
}  // namespace

void Portal::Awake() {
    collider2d = GetComponent<engine::Collider2D>();
    if (teleport) return;
    if (engine::GameObject* parent = gameObject()->parent()) teleport = parent->GetComponent<Teleport>();
}

void Portal::Start() {
    // Done in Start because it needs the teleport that Awake looks up.
    if (!arcMovement && teleport) arcMovement = teleport->arcMovement;
}

void Portal::OnTriggerEnter2D(engine::Collider2D& other) {
    // A broken teleport costs its own trip only: the level plays on.
    try {
        Enter(other);
    } catch (const std::exception& e) {
        engine::Log::Warning("Portal {}: {}", gameObject()->Path(), e.what());
    } catch (...) {
        engine::Log::Warning("Portal {}: unknown error", gameObject()->Path());
    }
}

void Portal::Enter(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(Constants::TAG_PLAYER)) return;
    Teleport* owner = teleport.Get();
    if (!owner) throw std::runtime_error("the portal belongs to no teleport");
    // A teleport that is not ready is a normal case and ends quietly, unlike the broken set-ups
    // around it, which throw and end up as a warning in the log.
    if (!owner->isTeleportReady) return;
    // Checked before the player vanishes, so a teleport missing its other end takes no one away.
    if ((portalIndex == 0 || portalIndex == 1) && !owner->OtherPortal(portalIndex))
        throw std::runtime_error("the teleport has no portal at the other end");

    // Read now: the trip takes the player out of play, body and all.
    engine::Rigidbody2D* body = other.attachedRigidbody();
    // Raised before the flag is cleared, so an exception from it leaves the teleport ready for
    // another try.
    owner->onPortalTrigger.Raise(portalIndex, other.transform());
    owner->isTeleportReady = false;
    if (ArcMovement* arc = arcMovement.Get()) {
        // The height is drawn before the marker is switched on, so its first frame already follows
        // this trip's arc.
        arc->randomHeight = world().random().Range(-arc->height, arc->height);
        arc->gameObject()->SetActive(true);
    }
    enterCue.Play(world());
    StartCoroutine(owner->isOneTimeUse ? IEOneTimeShrink() : IEReusableCleanUp());
    if (owner->isResetVelocity && body) body->SetVelocity({0.0f, 0.0f});
}

void Portal::OnTriggerExit2D(engine::Collider2D&) {
    Teleport* owner = teleport.Get();
    // An exit during the flight must not re-arm the teleport, and a one-time teleport is never
    // re-armed here.
    if (!owner || owner->isOnteleDuration || owner->isOneTimeUse) return;
    engine::DelayedCall(world(), Teleport::REARM_DELAY, [owner] {
        owner->isTeleportReady = true;
    }).SetTarget(owner);
}

// Without a marker or a teleport this is 0, so the routines do not hold on for a flight.
float Portal::FlightTime() const {
    if (ArcMovement* arc = arcMovement.Get()) return arc->duration;
    Teleport* owner = teleport.Get();
    return owner ? owner->teleDuration : 0.0f;
}

engine::Routine Portal::IEReusableCleanUp() {
    co_await engine::WaitForSeconds(FlightTime());
    if (ArcMovement* arc = arcMovement.Get()) {
        // The marker goes off before its end points are dropped. Its time has to return to 0, or
        // the next flight would begin partway along the arc or at its end.
        arc->gameObject()->SetActive(false);
        arc->startPoint = nullptr;
        arc->endPoint = nullptr;
        arc->timeElapsed = 0;
    }
    if (Teleport* owner = teleport.Get()) owner->isOnteleDuration = false;
}

engine::Routine Portal::IEOneTimeShrink() {
    if (ArcMovement* arc = arcMovement.Get()) ShrinkAway(arc->startPoint.Get());
    // The extra time past the flight keeps the exit portal at full size until the player has
    // reappeared.
    co_await engine::WaitForSeconds(FlightTime() + Teleport::REAPPEAR_AFTER_FLIGHT);
    if (ArcMovement* arc = arcMovement.Get()) {
        ShrinkAway(arc->endPoint.Get());
        arc->gameObject()->SetActive(false);
    }
}

}  // namespace game
