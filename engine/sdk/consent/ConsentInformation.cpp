#include "engine/sdk/consent/ConsentInformation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/sdk/consent/ConsentRuntime.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace engine::consent {
namespace {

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

bool InEea(const ConsentDebugSettings& debug) {
    switch (debug.debugGeography) {
        case DebugGeography::EEA:
            return true;
        case DebugGeography::NotEEA:
            return false;
        case DebugGeography::Disabled:
            break;
    }
    return ConsentSimulation::Settings().region == Region::EEA;
}

void Apply(const ConsentRequestParameters& parameters) {
    const ConsentDebugSettings& debug = parameters.consentDebugSettings;
    if (debug.debugGeography != DebugGeography::Disabled) {
        const std::string id = ConsentInformation::HashedDeviceId();
        const auto& ids = debug.testDeviceHashedIds;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            Log::Info(
                "Consent: debug geography in use on a device that is not listed; add \"{}\" to the test "
                "device hashed ids to mark it",
                id);
        }
    }
    ConsentRuntime& runtime = ConsentRuntime::Current();
    if (InEea(debug) && !parameters.tagForUnderAgeOfConsent) {
        runtime.consentStatus =
            ConsentStore::Read() == ConsentChoice::None ? ConsentStatus::Required : ConsentStatus::Obtained;
        runtime.privacyStatus = PrivacyOptionsRequirementStatus::Required;
    } else {
        runtime.consentStatus = ConsentStatus::NotRequired;
        runtime.privacyStatus = PrivacyOptionsRequirementStatus::NotRequired;
    }
    Log::Info("Consent: information updated, consent {}", StatusName(runtime.consentStatus));
}

}  // namespace

ConsentStatus ConsentInformation::GetConsentStatus() {
    return ConsentRuntime::Current().consentStatus;
}

PrivacyOptionsRequirementStatus ConsentInformation::GetPrivacyOptionsRequirementStatus() {
    return ConsentRuntime::Current().privacyStatus;
}

bool ConsentInformation::CanRequestAds() {
    switch (ConsentRuntime::Current().consentStatus) {
        case ConsentStatus::NotRequired:
            return true;
        case ConsentStatus::Required:
            return false;
        case ConsentStatus::Obtained:
        case ConsentStatus::Unknown:
            break;
    }
    return ConsentStore::Read() == ConsentChoice::Accepted;
}

void ConsentInformation::Update(const ConsentRequestParameters& parameters,
                                std::function<void(const FormError*)> onComplete) {
    ConsentRuntime::Current().Post(ConsentSimulation::Settings().latency, [parameters, onComplete] {
        if (ConsentSimulation::Settings().requestFails) {
            const FormError error{ERROR_CODE_REQUEST_FAILED,
                                  "Consent information request failed: no network"};
            if (onComplete) onComplete(&error);
            return;
        }
        Apply(parameters);
        if (onComplete) onComplete(nullptr);
    });
}

void ConsentInformation::Reset() {
    ConsentStore::Forget();
    ConsentRuntime& runtime = ConsentRuntime::Current();
    runtime.consentStatus = ConsentStatus::Unknown;
    runtime.privacyStatus = PrivacyOptionsRequirementStatus::Unknown;
    Log::Info("Consent: stored consent forgotten");
}

std::string ConsentInformation::HashedDeviceId() {
    const std::string& id = World::Current().device().DeviceId();
    char text[33];
    std::snprintf(text, sizeof text, "%016llX%016llX",
                  static_cast<unsigned long long>(Fnv1a(id, 0xcbf29ce484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(id, 0x84222325cbf29ce4ull)));
    return text;
}

}  // namespace engine::consent
