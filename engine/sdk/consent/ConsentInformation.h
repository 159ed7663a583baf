#pragma once

#include <functional>
#include <string>

#include "engine/sdk/consent/ConsentTypes.h"

namespace engine {
class World;
}

namespace engine::consent {

// What the offline consent SDK of a world knows about the user. Every callback arrives on the
// main loop, in the turn of that world's consent runtime, after the simulated latency of
// Settings/Consent.json.
//
// An update decides from the region (the setting, or the debug geography of the request) and the
// stored answer: in the EEA the status is Required until the user answers a consent form, then
// Obtained, and a privacy-options entry point is Required; elsewhere, and for users tagged under
// the age of consent, no consent is needed and no entry point either.
class ConsentInformation {
public:
    // Unknown until the first update of this run.
    static ConsentStatus GetConsentStatus(World& world);
    static PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus(World& world);
    // Ads may be requested: no consent is needed, or the user accepted. Before the first update
    // of a run the answer stored by an earlier run decides. A declined form allows no requests.
    static bool CanRequestAds(World& world);

    // `onComplete` gets null, or the error when the request failed (the status then stays as
    // it was).
    static void Update(World& world, const ConsentRequestParameters& parameters,
                       std::function<void(const FormError*)> onComplete);
    // Forgets the stored answer; both statuses go back to Unknown.
    static void Reset(World& world);

    // The id the debug settings name this device by.
    static std::string HashedDeviceId(World& world);
};

}  // namespace engine::consent
