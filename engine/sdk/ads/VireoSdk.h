#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace engine::ads {

enum class VireoInitializationError { InternalError, InvalidArgument };
enum class VireoLoadError { InitializeFailed, InternalError, InvalidArgument, NoFill };
enum class VireoShowError { NotInitialized, NotReady, InvalidArgument, AlreadyShowing, InternalError };
// How a shown ad ended: watched to the end, skipped, or left in a way the network cannot tell.
enum class VireoCompletionState { Completed, Skipped, Unknown };

// Upper snake case, as the network spells them: "NO_FILL", "NOT_READY", "COMPLETED"...
std::string_view ToString(VireoInitializationError error);
std::string_view ToString(VireoLoadError error);
std::string_view ToString(VireoShowError error);
std::string_view ToString(VireoCompletionState state);

// Hears the second network: its initialisation, the loads and the shows it was handed to.
// A listener that is destroyed is never called again, even for requests still under way.
class VireoListener {
public:
    VireoListener() : m_token(std::make_shared<char>(0)) {}
    virtual ~VireoListener() = default;
    VireoListener(const VireoListener&) = delete;
    VireoListener& operator=(const VireoListener&) = delete;

    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(VireoInitializationError error, const std::string& message) = 0;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, VireoLoadError error,
                                  const std::string& message) = 0;
    virtual void OnShowFailure(const std::string& placementId, VireoShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    virtual void OnShowComplete(const std::string& placementId, VireoCompletionState state) = 0;

private:
    friend class VireoSdk;
    std::shared_ptr<char> m_token;
};

// The second offline network of a world: ads by placement id, loaded and shown through a
// listener. Every
// placement plays as a skippable video (Skip while it plays, Close at the end). A show without
// a loaded ad answers with a show failure, never with silence.
class VireoSdk {
public:
    // Every device the game runs on can show these ads.
    static bool IsSupported() { return true; }
    static bool IsInitialized(World& world);
    static bool IsTestMode(World& world);

    // Starts the network for a game id (a digit string); the listener hears how it went.
    static void Initialize(World& world, const std::string& gameId, bool testMode, VireoListener* listener);
    // Loads an ad for the placement after the network's latency.
    static void Load(World& world, const std::string& placementId, VireoListener* listener);
    // Shows the placement's loaded ad, which it consumes.
    static void Show(World& world, const std::string& placementId, VireoListener* listener);
    static bool IsReady(World& world, const std::string& placementId);
};

}  // namespace engine::ads
