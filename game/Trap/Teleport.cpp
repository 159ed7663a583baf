/*
 * Carries the player between two portals by hiding, waiting and showing again at the other end.
 * Start numbers the portals and hooks OnTeleport to onPortalTrigger; OnTeleport records the entry
 * in indexPortal, gives the marker its two ends and schedules the reappearance. Update keeps
 * teleportDestination on the exit portal, so the delayed call reads the latest position and not
 * the one from the moment of entry.
 */
#include "game/Trap/Teleport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/Trap/ArcMovement.h"
#include "game/Trap/Portal.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Teleport) {
    type.Field("portal0", &Teleport::portal0)
        .Field("portal1", &Teleport::portal1)
        .Field("teleDuration", &Teleport::teleDuration)
        .Field("isOneTimeUse", &Teleport::isOneTimeUse)
        .Field("isResetVelocity", &Teleport::isResetVelocity)
        .Field("arcMovement", &Teleport::arcMovement)
        .Field("indexPortal", &Teleport::indexPortal)
        .Field("teleportDestination", &Teleport::teleportDestination)
        .Field("isTeleportReady", &Teleport::isTeleportReady)
        .Field("isOnteleDuration", &Teleport::isOnteleDuration)
        .Check(&Teleport::CheckParts);
}

bool Teleport::CheckParts(std::string& error) {
    // One portal at both ends would be numbered 0 and then 1 in Start, leaving no other end to
    // travel to.
    if (!portal0 || !portal1 || portal0 == portal1.Get()) {
        error = "a teleport needs two different portals in portal0 and portal1";
        return false;
    }
    if (!arcMovement) {
        error = "a teleport needs its marker in arcMovement";
        return false;
    }
    return true;
}

void Teleport::Start() {
    // The marker's flight and the wait in OnTeleport must last equally long, so both come from
    // teleDuration.
    if (ArcMovement* arc = arcMovement.Get()) arc->duration = teleDuration;
    onPortalTrigger.Add([this](int index, engine::Transform* player) { OnTeleport(index, player); });
    if (Portal* portal = portal0.Get()) portal->portalIndex = 0;
    if (Portal* portal = portal1.Get()) portal->portalIndex = 1;
}

void Teleport::Update() {
    UpdateEndPoint(indexPortal);
}

Portal* Teleport::OtherPortal(int index) const {
    if (index == 0) return portal1.Get();
    if (index == 1) return portal0.Get();
    return nullptr;
}

void Teleport::UpdateEndPoint(int) {
    if (indexPortal != 0 && indexPortal != 1) return;
    if (Portal* exit = OtherPortal(indexPortal)) teleportDestination = exit->transform()->position();
}

void Teleport::OnTeleport(int index, engine::Transform* playerTransform) {
    engine::Log::Info("Teleport start");
    if (!isTeleportReady) return;
    isOnteleDuration = true;
    engine::Ref<engine::GameObject> traveller = playerTransform ? playerTransform->gameObject() : nullptr;
    if (engine::GameObject* player = traveller.Get()) player->SetActive(false);

    Portal* entry = index == 0 ? portal0.Get() : index == 1 ? portal1.Get() : nullptr;
    Portal* exit = OtherPortal(index);
    if (index == 0 || index == 1) {
        indexPortal = index;
        if (ArcMovement* arc = arcMovement.Get()) {
            arc->startPoint = entry ? entry->transform() : nullptr;
            arc->endPoint = exit ? exit->transform() : nullptr;
        }
        if (exit) teleportDestination = exit->transform()->position();
        engine::Log::Info(index == 1 ? "New star and end point 2" : "New star and end point 1");
    } else {
        // An unknown index leaves indexPortal, the marker and the destination as they were, yet
        // the delayed call below is still scheduled.
        engine::Log::Error("Teleport index out of bound. WTF?");
    }

    // Tied to the teleport: a level unloaded meanwhile takes the trip with it (the respawn brings
    // the player back).
    engine::DelayedCall(world(), teleDuration + REAPPEAR_AFTER_FLIGHT, [this, traveller] {
        // The player is fetched again through the Ref after the wait, 2.1 s with the default
        // teleDuration of 2, and a null result ends the trip quietly.
        engine::GameObject* player = traveller.Get();
        if (!player) return;
        // Moved while still inactive, so that the player wakes at the exit and not at the entry
        // portal.
        player->transform()->SetPosition(teleportDestination);
        player->SetActive(true);
        if (Portal* out = OtherPortal(indexPortal)) out->exitCue.Play(world());
    }).SetTarget(this);
}

}  // namespace game
