#pragma once

#include <string>
#include <vector>

namespace engine::consent {

// The plain values of the offline consent SDK (the ad provider's user-messaging platform).

// Where the user stands: not asked yet this run, no consent needed here, a form must be shown,
// or the user has answered one.
enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

// Whether the app must offer a way back into the privacy options.
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

// A region to pretend to be in, for testing the forms.
enum class DebugGeography { Disabled, EEA, NotEEA };

// What the user answered on a form; None when nothing is stored.
enum class ConsentChoice { None, Accepted, Declined };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

// What an update or a form reports when it could not do its job.
struct FormError {
    int errorCode = 0;
    std::string message;
};

// Error codes.
constexpr int ERROR_CODE_REQUEST_FAILED = 1;
constexpr int ERROR_CODE_NOT_UPDATED = 2;
constexpr int ERROR_CODE_FORM_SHOWING = 3;
constexpr int ERROR_CODE_NOT_REQUIRED = 4;

}  // namespace engine::consent
