#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine::ads {

// The plain values of the first offline network (the ad-unit network): requests, errors,
// response details, paid values, rewards and its initialisation status.

// A plain request; the offline network takes no extras.
struct AdRequest {};

struct AdError {
    int code = 0;
    std::string domain = "offline.ads";
    std::string message;

    std::string ToString() const {
        return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
    }
};

struct ResponseInfo {
    std::string responseId;
    std::string adapterClassName = "HouseAdAdapter";

    std::string ToString() const {
        return "{ ResponseId: " + responseId + ", Adapter: " + adapterClassName + " }";
    }
};

struct LoadAdError : AdError {
    ResponseInfo responseInfo;
};

// Error codes of a load.
constexpr int ERROR_CODE_INVALID_REQUEST = 1;
constexpr int ERROR_CODE_NO_FILL = 3;
// Error codes of a show.
constexpr int ERROR_CODE_AD_REUSED = 1;
constexpr int ERROR_CODE_NOT_READY = 3;
constexpr int ERROR_CODE_APP_NOT_FOREGROUND = 4;
constexpr int ERROR_CODE_INTERNAL = 0;

// What an impression earned.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct Reward {
    std::string type = "Reward";
    double amount = 1;
};

struct AdapterStatus {
    bool ready = false;
    std::string description;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;

    std::string ToString() const {
        std::string text;
        for (const auto& [name, status] : adapters) {
            if (!text.empty()) text += ", ";
            text += name + ": " + (status.ready ? "Ready" : "NotReady") + " (" + status.description + ")";
        }
        return text;
    }
};

enum class TagForChildDirectedTreatment { Unspecified, False, True };
enum class TagForUnderAgeOfConsent { Unspecified, False, True };
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };

struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    std::vector<std::string> testDeviceIds;
};

}  // namespace engine::ads
