/*
 * Keeps the set-up of the ad-unit network in the world's AdRuntime and decides whether its loads
 * fill. The functions are static and hold no state of their own, so two worlds do not share a
 * configuration. Banner and full-screen loads both end in LoadFails, and the ad titles depend on
 * IsTestDevice.
 */
#include "engine/sdk/ads/MobileAds.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "engine/sdk/ads/AdRuntime.h"

namespace engine::ads {

void MobileAds::Initialize(World& world, std::function<void(const InitializationStatus&)> onComplete) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    runtime.Post(runtime.settings().initLatency, [&runtime, onComplete = std::move(onComplete)] {
        // Set before the callback, so IsInitialized is already true inside onComplete.
        runtime.mobile().initialized = true;
        InitializationStatus status;
        status.adapters["HouseAdAdapter"] = {true, "offline house ads"};
        if (onComplete) onComplete(status);
    });
}

bool MobileAds::IsInitialized(World& world) {
    return world.Own<AdRuntime>().mobile().initialized;
}

void MobileAds::SetRequestConfiguration(World& world, const RequestConfiguration& configuration) {
    world.Own<AdRuntime>().mobile().configuration = configuration;
}

const RequestConfiguration& MobileAds::GetRequestConfiguration(World& world) {
    return world.Own<AdRuntime>().mobile().configuration;
}

void MobileAds::SetiOSAppPauseOnBackground(World& world, bool pause) {
    world.Own<AdRuntime>().mobile().iOSAppPauseOnBackground = pause;
}

bool MobileAds::iOSAppPauseOnBackground(World& world) {
    return world.Own<AdRuntime>().mobile().iOSAppPauseOnBackground;
}

bool MobileAds::IsTestDevice(World& world) {
    const auto& ids = GetRequestConfiguration(world).testDeviceIds;
    // The entry "SIMULATOR" matches whatever the device's own id is.
    return std::find(ids.begin(), ids.end(), "SIMULATOR") != ids.end() ||
           std::find(ids.begin(), ids.end(), world.device().DeviceId()) != ids.end();
}

bool MobileAds::LoadFails(World& world, const std::string& adUnitId, AdError& error) {
    // Tested first, so an empty id fails even at a fill rate of 1 and makes no fill draw. On
    // success `error` is left untouched.
    if (adUnitId.empty()) {
        error.code = ERROR_CODE_INVALID_REQUEST;
        error.message = "Invalid ad unit id.";
        return true;
    }
    AdRuntime& runtime = world.Own<AdRuntime>();
    if (!runtime.DrawFill(runtime.settings().admob)) {
        error.code = ERROR_CODE_NO_FILL;
        error.message = "No fill.";
        return true;
    }
    return false;
}

}  // namespace engine::ads
