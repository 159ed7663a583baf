/*
 * Gives the store tests components whose doings can be seen from outside. A probe writes each of
 * its lifecycle hooks to one global list, and the tests read that list to check the order of
 * events. The registrations at the end tie the fields and the method to the names by which stored
 * data refers to them, so renaming one there breaks the data that uses it.
 */
#pragma once

// Components for the store tests; include from one test file per executable.

#include <string>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace store_test {

using namespace engine;

// Filled in the order in which the hooks run, by all probes together; it has to be emptied between
// tests.
inline std::vector<std::string> g_events;

// A null object gives "none", so an unset reference shows up in the event text.
inline std::string Describe(const GameObject* o) {
    return o ? o->Path() : std::string("none");
}

class StoreMarker : public Component {};

class StoreTrap : public Behaviour {
public:
    float speed = 0;
    Ref<GameObject> target;
};

// Records its lifecycle, and in Awake what its references point at and how big its tree is.
class StoreProbe : public Behaviour {
public:
    std::string id;
    Ref<GameObject> target;
    Ref<StoreMarker> marker;
    Ref<StoreProbe> peer;
    std::vector<Ref<GameObject>> targets;
    CallList onUse;
    std::vector<std::string> used;

    // References are described here because they must be bound before Awake runs. A menu probe
    // gives "Awake menu target=/Canvas/HUD/Coins children=0".
    void Awake() override {
        g_events.push_back("Awake " + id + " target=" + Describe(target.Get()) +
                           " children=" + std::to_string(gameObject()->childCount()));
    }
    void OnEnable() override { g_events.push_back("OnEnable " + id); }
    void OnDisable() override { g_events.push_back("OnDisable " + id); }
    void OnDestroy() override { g_events.push_back("OnDestroy " + id); }
    void Use(const std::string& what) { used.push_back(what); }
};

}  // namespace store_test

namespace store_test {
// Has no fields to store, but needs a registration to be known by name.
TRICKSTEP_REGISTER_COMPONENT(StoreMarker) {}
TRICKSTEP_REGISTER_COMPONENT(StoreTrap) {
    type.Field("speed", &StoreTrap::speed).Field("target", &StoreTrap::target);
}
TRICKSTEP_REGISTER_COMPONENT(StoreProbe) {
    type.Field("id", &StoreProbe::id)
        .Field("target", &StoreProbe::target)
        .Field("marker", &StoreProbe::marker)
        .Field("peer", &StoreProbe::peer)
        .Field("targets", &StoreProbe::targets)
        .Field("onUse", &StoreProbe::onUse)
        .Method("Use", &StoreProbe::Use);
}
}  // namespace store_test
