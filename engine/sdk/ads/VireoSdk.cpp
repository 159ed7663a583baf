/*
 * Simulates the placement-based network: a game id initialises it, a load marks a placement as
 * ready, and a show uses that mark up. The state lives in the world's AdRuntime as a VireoState,
 * and the calls must come in the order Initialize, Load, Show. Results reach the listener through
 * posted tasks or the callbacks of the full-screen request, each time through a ListenerHandle
 * that yields null once the listener is gone.
 */
#include "engine/sdk/ads/VireoSdk.h"

#include <algorithm>
#include <functional>

#include "engine/sdk/ads/AdRuntime.h"

namespace engine::ads {
namespace {

// Reaches a listener later, unless it was destroyed meanwhile.
class ListenerHandle {
public:
    explicit ListenerHandle(VireoListener* listener, const std::shared_ptr<char>& token)
        : m_listener(listener), m_token(token) {}
    // The token stands for the listener's lifetime. A null listener comes with an empty token,
    // which counts as expired, so callers need only one null check.
    VireoListener* Get() const { return m_token.expired() ? nullptr : m_listener; }

private:
    // Not owned, and may dangle once the token has expired, so it must be read through Get.
    VireoListener* m_listener;
    std::weak_ptr<char> m_token;
};

// An empty text is rejected explicitly, since all_of is true for an empty range. "123" passes;
// "12a" and "-1" do not.
bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLoaded(const VireoState& state, const std::string& placementId) {
    return std::find(state.loaded.begin(), state.loaded.end(), placementId) != state.loaded.end();
}

void Forget(VireoState& state, const std::string& placementId) {
    std::erase(state.loaded, placementId);
}

// An ad left without a button was neither completed nor skipped, so it is reported as Unknown.
VireoCompletionState CompletionOf(AdEnd end) {
    switch (end) {
        case AdEnd::Watched:
            return VireoCompletionState::Completed;
        case AdEnd::Skipped:
            return VireoCompletionState::Skipped;
        case AdEnd::Dismissed:
            return VireoCompletionState::Unknown;
    }
    return VireoCompletionState::Unknown;
}

}  // namespace

std::string_view ToString(VireoInitializationError error) {
    switch (error) {
        case VireoInitializationError::InternalError:
            return "INTERNAL_ERROR";
        case VireoInitializationError::InvalidArgument:
            return "INVALID_ARGUMENT";
    }
    // Reached only by a value outside the enumerators, as the switch returns for each of them.
    return "UNKNOWN";
}

std::string_view ToString(VireoLoadError error) {
    switch (error) {
        case VireoLoadError::InitializeFailed:
            return "INITIALIZE_FAILED";
        case VireoLoadError::InternalError:
            return "INTERNAL_ERROR";
        case VireoLoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case VireoLoadError::NoFill:
            return "NO_FILL";
    }
    return "UNKNOWN";
}

std::string_view ToString(VireoShowError error) {
    switch (error) {
        case VireoShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case VireoShowError::NotReady:
            return "NOT_READY";
        case VireoShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case VireoShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case VireoShowError::InternalError:
            return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

std::string_view ToString(VireoCompletionState state) {
    switch (state) {
        case VireoCompletionState::Completed:
            return "COMPLETED";
        case VireoCompletionState::Skipped:
            return "SKIPPED";
        case VireoCompletionState::Unknown:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

bool VireoSdk::IsInitialized(World& world) {
    return world.Own<AdRuntime>().vireo().initialized;
}

bool VireoSdk::IsTestMode(World& world) {
    return world.Own<AdRuntime>().vireo().testMode;
}

bool VireoSdk::IsReady(World& world, const std::string& placementId) {
    return IsLoaded(world.Own<AdRuntime>().vireo(), placementId);
}

// The game id is checked when the task runs, so a bad one is also reported after the start-up time
// and not from inside this call.
void VireoSdk::Initialize(World& world, const std::string& gameId, bool testMode, VireoListener* listener) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    const ListenerHandle handle(listener, listener ? listener->m_token : nullptr);
    runtime.Post(runtime.settings().initLatency, [&runtime, handle, gameId, testMode] {
        VireoState& state = runtime.vireo();
        // A rejected id changes nothing: an earlier successful initialisation stays in force with
        // its own game id and test mode.
        if (!IsDigits(gameId)) {
            if (VireoListener* l = handle.Get())
                l->OnInitializationFailed(VireoInitializationError::InvalidArgument,
                                          "Game id '" + gameId + "' is not a number");
            return;
        }
        // The state is complete before the listener hears of it, so the listener can call Load or
        // IsTestMode straight away.
        state.initialized = true;
        state.testMode = testMode;
        state.gameId = gameId;
        if (VireoListener* l = handle.Get()) l->OnInitializationComplete();
    });
}

// The conditions are tested when the latency has passed, not at the call. With the default times,
// a Load made right after Initialize succeeds in finding the SDK initialised, because 0.5 s is
// longer than 0.2 s.
void VireoSdk::Load(World& world, const std::string& placementId, VireoListener* listener) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    const ListenerHandle handle(listener, listener ? listener->m_token : nullptr);
    runtime.Post(runtime.settings().vireo.latency, [&runtime, handle, placementId] {
        VireoState& state = runtime.vireo();
        VireoListener* l = handle.Get();
        // The order decides which error is reported, and the fill draw is made only for a request
        // that is otherwise valid.
        if (!state.initialized) {
            if (l)
                l->OnAdFailedToLoad(placementId, VireoLoadError::InitializeFailed,
                                    "The SDK is not initialized");
        } else if (placementId.empty()) {
            if (l) l->OnAdFailedToLoad(placementId, VireoLoadError::InvalidArgument, "No placement id");
        } else if (!runtime.DrawFill(runtime.settings().vireo)) {
            if (l)
                l->OnAdFailedToLoad(placementId, VireoLoadError::NoFill,
                                    "No fill for placement " + placementId);
        } else {
            // Loading a ready placement again adds no second entry but still reports success, so
            // two loads allow one show.
            if (!IsLoaded(state, placementId)) state.loaded.push_back(placementId);
            if (l) l->OnAdLoaded(placementId);
        }
    });
}

// Checks the state at once, unlike Load, and either posts a failure or hands a request to the
// runtime.
void VireoSdk::Show(World& world, const std::string& placementId, VireoListener* listener) {
    AdRuntime& runtime = world.Own<AdRuntime>();
    VireoState& state = runtime.vireo();
    const ListenerHandle handle(listener, listener ? listener->m_token : nullptr);
    // Failures are posted with a delay of 0, so the listener is not called from inside Show. The
    // closure owns copies of the id and message, which outlive this call.
    auto fail = [&runtime, handle, placementId](VireoShowError error, std::string message) {
        runtime.Post(0, [handle, placementId, error, message = std::move(message)] {
            if (VireoListener* l = handle.Get()) l->OnShowFailure(placementId, error, message);
        });
    };
    if (!state.initialized) return fail(VireoShowError::NotInitialized, "The SDK is not initialized");
    if (!IsLoaded(state, placementId))
        return fail(VireoShowError::NotReady, "Placement " + placementId + " is not ready");
    // Comes before Forget, so a placement refused because another ad is up stays ready for a later
    // try.
    if (runtime.FullScreenBusy()) return fail(VireoShowError::AlreadyShowing, "Another ad is showing");
    // From here the load is spent, even if the video then fails, and the placement must be loaded
    // again before its next show.
    Forget(state, placementId);
    if (runtime.settings().vireo.showFails)
        return fail(VireoShowError::InternalError, "The video could not be played");

    FullScreenRequest request;
    request.layout = AdLayout::Skippable;
    // Follows the test mode given at initialisation, not the test device list of the other
    // network.
    request.title = state.testMode ? "Test Ad" : "House Ad";
    request.opened = [handle, placementId] {
        if (VireoListener* l = handle.Get()) l->OnShowStart(placementId);
    };
    request.clicked = [handle, placementId] {
        if (VireoListener* l = handle.Get()) l->OnShowClick(placementId);
    };
    // Each way of closing ends in OnShowComplete, so the listener must look at the completion
    // state before it grants anything.
    request.closed = [handle, placementId](AdEnd end) {
        if (VireoListener* l = handle.Get()) l->OnShowComplete(placementId, CompletionOf(end));
    };
    runtime.ShowFullScreen(std::move(request));
}

}  // namespace engine::ads
