#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/sdk/ads/AdTypes.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::ads {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner's size in device-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }
};

// A banner of the first network: a strip in a screen corner on a canvas of its own, above the
// game and below full-screen ads (/AdBanner). It shows once loaded unless hidden; a failed load
// leaves it empty. Events run on the main loop, in the turn of its world's ad runtime.
class BannerView {
public:
    static constexpr const char* OBJECT_NAME = "AdBanner";
    static constexpr int SORTING_ORDER = 31000;

    // A banner in `world`, which it must not outlive.
    BannerView(World& world, std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const LoadAdError&)> OnBannerAdLoadFailed;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Takes the banner off the screen for good; no more events.
    void Destroy();

    bool IsLoaded() const { return m_loaded; }
    // Loaded, not hidden and not destroyed: on screen.
    bool IsVisible() const { return m_loaded && !m_hidden && !m_destroyed; }
    GameObject* gameObject() const { return m_object.Get(); }

private:
    void Loaded();
    void Refresh();

    World& m_world;
    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    bool m_loaded = false;
    bool m_hidden = false;
    bool m_destroyed = false;
    Ref<GameObject> m_object;
    // Pending loads hold it weakly, so a banner deleted meanwhile is never reached.
    std::shared_ptr<BannerView*> m_self;
};

}  // namespace engine::ads
