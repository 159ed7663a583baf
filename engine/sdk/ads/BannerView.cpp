/*
 * Draws a banner as a coloured strip on a canvas of its own after a delayed load fills. LoadAd
 * posts the work to the world's AdRuntime, and the posted task asks MobileAds::LoadFails, then
 * either calls Loaded or reports the error. Show and Hide only set a flag, and Refresh applies
 * IsVisible to the object, so both also work before the load has ended.
 */
#include "engine/sdk/ads/BannerView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sdk/OverlayWidgets.h"
#include "engine/sdk/ads/AdRuntime.h"
#include "engine/sdk/ads/MobileAds.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ads {
namespace {

// Device-independent pixels to canvas units of the 1920x1080 reference.
constexpr float DP_TO_CANVAS = 2.0f;

// The result serves as both anchor and pivot: x runs from 0 (left) to 1 (right), y from 0 (bottom)
// to 1 (top). BottomRight gives {1, 0}, which puts the strip's own corner on that corner of the
// canvas.
glm::vec2 AnchorOf(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return {0.5f, 1.0f};
        case AdPosition::Bottom:
            return {0.5f, 0.0f};
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 1.0f};
}

}  // namespace

BannerView::BannerView(World& world, std::string adUnitId, AdSize size, AdPosition position)
    : m_world(world),
      m_adUnitId(std::move(adUnitId)),
      m_size(size),
      m_position(position),
      m_self(std::make_shared<BannerView*>(this)) {}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::LoadAd(const AdRequest&) {
    if (m_destroyed) return;
    AdRuntime& runtime = m_world.Own<AdRuntime>();
    // The task may outlive the banner, so it holds m_self weakly and reaches the banner only while
    // the lock succeeds.
    runtime.Post(runtime.settings().admob.latency, [&runtime, weak = std::weak_ptr<BannerView*>(m_self)] {
        std::shared_ptr<BannerView*> self = weak.lock();
        if (!self) return;
        BannerView& banner = **self;
        // Destroy leaves m_self alive, so a successful lock does not rule out a destroyed banner.
        if (banner.m_destroyed) return;
        LoadAdError error;
        error.responseInfo.responseId = runtime.NextResponseId();
        if (!MobileAds::LoadFails(banner.m_world, banner.m_adUnitId, error)) {
            banner.Loaded();
            return;
        }
        if (banner.OnBannerAdLoadFailed) banner.OnBannerAdLoadFailed(error);
    });
}

void BannerView::Loaded() {
    m_loaded = true;
    // A second successful load keeps the strip already built and only refreshes it and reports
    // again.
    if (!m_object) {
        GameObject* root = overlay_ui::MakeCanvas(m_world, OBJECT_NAME, SORTING_ORDER);
        GameObject* strip =
            overlay_ui::MakeImage(*root, "Ad", Color{0.98f, 0.80f, 0.25f, 1.0f})->gameObject();
        RectTransform* rect = RectTransform::Of(*strip);
        const glm::vec2 anchor = AnchorOf(m_position);
        rect->SetAnchors(anchor, anchor);
        rect->pivot = anchor;
        // With both anchors equal, sizeDelta is the full size: 320x50 becomes 640x100 canvas
        // units.
        rect->sizeDelta = glm::vec2(m_size.width, m_size.height) * DP_TO_CANVAS;
        overlay_ui::MakeLabel(*strip, "Label", std::string(MobileAds::AdTitle(m_world)) + " banner", 36.0f,
                              Color{0.1f, 0.1f, 0.1f, 1.0f});
        m_object = root;
    }
    Refresh();
    if (OnBannerAdLoaded) OnBannerAdLoaded();
}

void BannerView::Refresh() {
    if (GameObject* object = m_object.Get()) object->SetActive(IsVisible());
}

void BannerView::Show() {
    m_hidden = false;
    Refresh();
}

void BannerView::Hide() {
    m_hidden = true;
    Refresh();
}

void BannerView::Destroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    if (GameObject* object = m_object.Get()) m_world.Destroy(object);
    m_object = nullptr;
}

}  // namespace engine::ads
