/*
 * Turns the player's entry into an area into a call of OnPlayerTouchTrigger on one trap. Awake
 * picks the trap by object, Start lets customTrapBase override it, and later entries use the
 * resulting targetTrap.
 */
#include "game/Trap/TriggerTrap.h"

#include <exception>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "game/Trap/TrapBase.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(TriggerTrap) {
    type.Field("customTrapBase", &TriggerTrap::customTrapBase)
        .Field("triggerToParent", &TriggerTrap::triggerToParent)
        .Field("targetTrap", &TriggerTrap::targetTrap)
        .Field("col", &TriggerTrap::col)
        .Method("ActiveTriggerTrap", &TriggerTrap::ActiveTriggerTrap);
}

void TriggerTrap::Awake() {
    // With triggerToParent set and no parent the target stays null, and customTrapBase has to
    // supply it in Start.
    engine::GameObject* owner = triggerToParent ? gameObject()->parent() : gameObject();
    targetTrap = owner ? owner->GetComponent<TrapBase>() : nullptr;
    col = GetComponent<engine::Collider2D>();
}

void TriggerTrap::Start() {
    if (customTrapBase) targetTrap = customTrapBase;
}

void TriggerTrap::SetTrapBase(TrapBase* trapBase) {
    customTrapBase = trapBase;
}

void TriggerTrap::ActiveTriggerTrap(bool isTurnOn) {
    gameObject()->SetActive(isTurnOn);
    // The collider has a switch of its own, so an active object alone would not bring back an area
    // whose collider was disabled.
    if (engine::Collider2D* collider = col.Get()) collider->SetEnabled(isTurnOn);
}

void TriggerTrap::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(Constants::TAG_PLAYER)) return;
    // A broken trap costs its own reaction only: the level plays on.
    try {
        TrapBase* trap = targetTrap.Get();
        // Thrown to reach the handler below, so a missing target is logged with the area's path
        // like any other failure.
        if (!trap) throw std::runtime_error("no trap to spring");
        trap->OnPlayerTouchTrigger();
    } catch (const std::exception& e) {
        engine::Log::Warning("TriggerTrap {}: {}", gameObject()->Path(), e.what());
    } catch (...) {
        engine::Log::Warning("TriggerTrap {}: unknown error", gameObject()->Path());
    }
}

}  // namespace game
