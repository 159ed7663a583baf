#include "engine/sdk/ads/MobileAds.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "engine/sdk/ads/AdRuntime.h"

namespace engine::ads {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    AdRuntime& runtime = AdRuntime::Current();
    runtime.Post(AdSimulation::Settings().initLatency, [&runtime, onComplete = std::move(onComplete)] {
        runtime.mobile().initialized = true;
        InitializationStatus status;
        status.adapters["HouseAdAdapter"] = {true, "offline house ads"};
        if (onComplete) onComplete(status);
    });
}

bool MobileAds::IsInitialized() {
    return AdRuntime::Current().mobile().initialized;
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    AdRuntime::Current().mobile().configuration = configuration;
}

const RequestConfiguration& MobileAds::GetRequestConfiguration() {
    return AdRuntime::Current().mobile().configuration;
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    AdRuntime::Current().mobile().iOSAppPauseOnBackground = pause;
}

bool MobileAds::iOSAppPauseOnBackground() {
    return AdRuntime::Current().mobile().iOSAppPauseOnBackground;
}

bool MobileAds::IsTestDevice() {
    const auto& ids = GetRequestConfiguration().testDeviceIds;
    return std::find(ids.begin(), ids.end(), "SIMULATOR") != ids.end() ||
           std::find(ids.begin(), ids.end(), World::Current().device().DeviceId()) != ids.end();
}

bool MobileAds::LoadFails(const std::string& adUnitId, AdError& error) {
    if (adUnitId.empty()) {
        error.code = ERROR_CODE_INVALID_REQUEST;
        error.message = "Invalid ad unit id.";
        return true;
    }
    if (!AdRuntime::Current().DrawFill(AdSimulation::Settings().admob)) {
        error.code = ERROR_CODE_NO_FILL;
        error.message = "No fill.";
        return true;
    }
    return false;
}

}  // namespace engine::ads
