/*
 * Keeps the consent and privacy statuses of a world up to date and answers whether ads may be
 * requested. Update queues a request on the ConsentRuntime; when it comes due, Apply combines the
 * region, the age tag and the stored answer into the two statuses. The getters read those at once,
 * without waiting for the queue. The stored answer outlasts the statuses, which is why
 * CanRequestAds may consult it before any update.
 */
#include "engine/sdk/consent/ConsentInformation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/sdk/consent/ConsentRuntime.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace engine::consent {
namespace {

// FNV-1a: each byte is mixed in by xor before the multiply, and the product wraps at 64 bits. The
// loop reads unsigned char because a negative char would be sign-extended and change the hash for
// non-ASCII bytes.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t basis) {
    std::uint64_t hash = basis;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string_view StatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::NotRequired:
            return "not required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
        case ConsentStatus::Unknown:
            break;
    }
    return "unknown";
}

// The debug geography wins over the configured region; only Disabled falls through to the setting.
bool InEea(const ConsentRuntime& runtime, const ConsentDebugSettings& debug) {
    switch (debug.debugGeography) {
        case DebugGeography::EEA:
            return true;
        case DebugGeography::NotEEA:
            return false;
        case DebugGeography::Disabled:
            break;
    }
    return runtime.settings().region == Region::EEA;
}

void Apply(ConsentRuntime& runtime, const ConsentRequestParameters& parameters) {
    const ConsentDebugSettings& debug = parameters.consentDebugSettings;
    if (debug.debugGeography != DebugGeography::Disabled) {
        const std::string id = ConsentInformation::HashedDeviceId(runtime.owner());
        const auto& ids = debug.testDeviceHashedIds;
        // The list only decides whether this hint is logged; the debug geography applies either
        // way.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            Log::Info(
                "Consent: debug geography in use on a device that is not listed; add \"{}\" to the test "
                "device hashed ids to mark it",
                id);
        }
    }
    // In the EEA with nothing stored, consent becomes Required; with Declined stored it becomes
    // Obtained, since any answer counts. The privacy entry point stays Required in both cases so
    // the answer can be changed. The other branch leaves the store alone, so an earlier answer
    // counts again if a later update finds the EEA.
    if (InEea(runtime, debug) && !parameters.tagForUnderAgeOfConsent) {
        runtime.consentStatus =
            runtime.store().Read() == ConsentChoice::None ? ConsentStatus::Required : ConsentStatus::Obtained;
        runtime.privacyStatus = PrivacyOptionsRequirementStatus::Required;
    } else {
        runtime.consentStatus = ConsentStatus::NotRequired;
        runtime.privacyStatus = PrivacyOptionsRequirementStatus::NotRequired;
    }
    Log::Info("Consent: information updated, consent {}", StatusName(runtime.consentStatus));
}

}  // namespace

ConsentStatus ConsentInformation::GetConsentStatus(World& world) {
    return world.Own<ConsentRuntime>().consentStatus;
}

PrivacyOptionsRequirementStatus ConsentInformation::GetPrivacyOptionsRequirementStatus(World& world) {
    return world.Own<ConsentRuntime>().privacyStatus;
}

bool ConsentInformation::CanRequestAds(World& world) {
    ConsentRuntime& runtime = world.Own<ConsentRuntime>();
    switch (runtime.consentStatus) {
        case ConsentStatus::NotRequired:
            return true;
        case ConsentStatus::Required:
            return false;
        case ConsentStatus::Obtained:
        case ConsentStatus::Unknown:
            break;
    }
    // Obtained says that the user answered, not what, so the store has to tell Accepted from
    // Declined.
    return runtime.store().Read() == ConsentChoice::Accepted;
}

void ConsentInformation::Update(World& world, const ConsentRequestParameters& parameters,
                                std::function<void(const FormError*)> onComplete) {
    ConsentRuntime& runtime = world.Own<ConsentRuntime>();
    // The parameters and callback are copied because the caller's may be gone when this runs. The
    // runtime can be held by reference: it owns the queue and clears it on destruction.
    runtime.Post(runtime.settings().latency, [&runtime, parameters, onComplete] {
        // Read when the request comes due, so a setting changed during the latency still takes
        // effect; the latency itself was fixed when the request was posted.
        if (runtime.settings().requestFails) {
            const FormError error{ERROR_CODE_REQUEST_FAILED,
                                  "Consent information request failed: no network"};
            if (onComplete) onComplete(&error);
            return;
        }
        // Runs before the callback, which can therefore read the new statuses or go on to ask for
        // a form.
        Apply(runtime, parameters);
        if (onComplete) onComplete(nullptr);
    });
}

// Takes effect at once and cancels nothing: an update already queued still runs and sets both
// statuses again.
void ConsentInformation::Reset(World& world) {
    ConsentRuntime& runtime = world.Own<ConsentRuntime>();
    runtime.store().Forget();
    runtime.consentStatus = ConsentStatus::Unknown;
    runtime.privacyStatus = PrivacyOptionsRequirementStatus::Unknown;
    Log::Info("Consent: stored consent forgotten");
}

// Hashes the device id twice with different bases to get 128 bits. The result is stable for a
// given id, so it can be listed in the debug settings.
std::string ConsentInformation::HashedDeviceId(World& world) {
    const std::string& id = world.device().DeviceId();
    // Two hashes of 16 hex digits each, plus the terminating zero, make 33.
    char text[33];
    std::snprintf(text, sizeof text, "%016llX%016llX",
                  static_cast<unsigned long long>(Fnv1a(id, 0xcbf29ce484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(id, 0x84222325cbf29ce4ull)));
    return text;
}

}  // namespace engine::consent
