/*
 * Runs the flying-coin reward effect in a small test world, one simulated frame at a time, and
 * checks when its callbacks fire and where its pieces end up. A test starts an effect with Show,
 * advances the world with Frame, then reads counters raised by the callbacks, the effect's child
 * objects and the piece pool. Frame counts are worked out from the burst, wait and flight times,
 * so a change to those times means working them out again. The callbacks refer to locals of the
 * test, so a run must be over before those locals go.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Utilities/FxCurrency.h"
#include "game/Utilities/Popups.h"
#include "tests/support/LogLines.h"

using namespace engine;
using namespace game;

namespace {

// In these frames the longest run is 19 launches plus 1.85 s, about 2.17 s, so the 200 frames
// (3.33 s) used below outlast it.
constexpr double FRAME = 1.0 / 60.0;

// A scene with the popup layer the effect goes under and a HUD coin counter to fly into.
class FxCurrencyTest : public ::testing::Test {
protected:
    // The fixed seed makes the random waits repeat from run to run. Clearing the pool starts its
    // counts from zero, so tests can compare them with exact numbers such as 20 or 40.
    FxCurrencyTest() {
        world.random().Seed(7);
        world.pool().Clear();
        layer->tag = Popups::TAG_CANVAS_POPUP_4;
        coins->transform()->SetPosition({600, 450, 0});
    }
    // This body runs while the world member still exists, so the pool can be emptied through it.
    // The pause test changes the time scale, hence the reset.
    ~FxCurrencyTest() override {
        world.pool().Clear();
        world.time().SetTimeScale(1);
    }

    // Adds up the active flags, each a bool worth 0 or 1. A landed piece stays a child of its
    // effect but is inactive, so this counts pieces still out, while childCount() also includes
    // the landed ones.
    static std::size_t ActivePieces(const FxCurrency& fx) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < fx.gameObject()->childCount(); ++i)
            n += fx.gameObject()->child(i)->activeSelf();
        return n;
    }

    World world;
    GameObject* layer = world.CreateGameObject("Canvas Popup 4");
    GameObject* coins = world.CreateGameObject("Coins");
};

TEST_F(FxCurrencyTest, TwentyPiecesOnePerFrameThenOnFinishOnceWhenTheLastLaunchedLands) {
    int finished = 0;
    int landed = 0;
    // Captured by reference because onFinish looks up child 19 through it. That works since the
    // callback comes in a later frame, after the assignment; with a value of zero it would run
    // inside Show, while this is still null.
    FxCurrency* fx = nullptr;
    int landedAtFinish = -1;
    bool lastPieceHomeAtFinish = false;
    fx = FxCurrency::Show(
        world, {0, 0, 0}, 50,
        [&] {
            ++finished;
            landedAtFinish = landed;
            lastPieceHomeAtFinish = !fx->gameObject()->child(19)->activeSelf();
        },
        [&] { ++landed; }, coins->transform(), RewardType::Gold);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(FxCurrency::Instance(world), fx);
    EXPECT_EQ(fx->gameObject()->parent(), layer);
    EXPECT_EQ(ActivePieces(*fx), 1u) << "the first piece is out before Show returns";
    for (int frame = 1; frame < 20; ++frame) {
        world.Frame(FRAME);
        EXPECT_EQ(fx->gameObject()->childCount(), static_cast<std::size_t>(frame + 1)) << "frame " << frame;
    }
    world.Frame(FRAME);
    EXPECT_EQ(fx->gameObject()->childCount(), 20u) << "the run stops at twenty";

    // Twenty frames have run by now. The cap of 600 ends the loop if onFinish never comes, and the
    // assertion after it then reports that.
    int frames = 20;
    while (finished == 0 && frames < 600) {
        world.Frame(FRAME);
        ++frames;
    }
    ASSERT_EQ(finished, 1);
    EXPECT_TRUE(lastPieceHomeAtFinish) << "onFinish comes as piece 19 lands";
    // Piece 19 left at frame 19: burst 0.15 s, wait 0.1..1 s, flight 0.4..0.7 s, to the frame.
    const double afterLaunch = (frames - 19) * FRAME;
    // The shortest trip is 0.15 + 0.1 + 0.4 = 0.65 s, the longest 0.15 + 1 + 0.7 = 1.85 s. Two
    // frames of slack on either side absorb the rounding to whole frames.
    EXPECT_GE(afterLaunch, 0.65 - 2 * FRAME);
    EXPECT_LE(afterLaunch, 1.85 + 2 * FRAME);

    for (int i = 0; i < 120; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(landed, 20);
    EXPECT_LE(landedAtFinish, 20);
    EXPECT_EQ(ActivePieces(*fx), 0u);
    const PrefabHandle gold = fx->preGold;
    EXPECT_EQ(world.pool().FreeCount(gold), 20u) << "landed pieces go back to the pool";
    for (std::size_t i = 0; i < 20; ++i) {
        const glm::vec3 p = fx->gameObject()->child(i)->transform()->position();
        EXPECT_NEAR(p.x, 600, 1e-3);
        EXPECT_NEAR(p.y, 450, 1e-3);
    }
}

// Over a few runs the random waits let piece 19 arrive while others still fly; onFinish must not
// wait for them, and must still come exactly once.
TEST_F(FxCurrencyTest, OnFinishDoesNotWaitForEarlierPiecesStillInFlight) {
    // Gathered over eight seeds, because under a single one piece 19 may happen to land last,
    // which would prove nothing.
    bool sawPiecesStillFlying = false;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        world.random().Seed(seed);
        int finished = 0;
        int landed = 0;
        int landedAtFinish = -1;
        FxCurrency::Show(
            world, {0, 0, 0}, 10,
            [&] {
                ++finished;
                landedAtFinish = landed;
            },
            [&] { ++landed; }, coins->transform());
        for (int i = 0; i < 200; ++i) world.Frame(FRAME);
        EXPECT_EQ(finished, 1) << "seed " << seed;
        EXPECT_EQ(landed, 20) << "seed " << seed;
        if (landedAtFinish < 20) sawPiecesStillFlying = true;
    }
    EXPECT_TRUE(sawPiecesStillFlying);
}

// A zero or negative amount ends at once: onFinish runs before Show returns and no piece is
// launched. The effect is still created and returned, and later tests use that to get one without
// coins.
TEST_F(FxCurrencyTest, NothingToShowCallsBackInsideShowAndOnlyOnce) {
    for (double value : {0.0, -25.0}) {
        int finished = 0;
        FxCurrency* fx = FxCurrency::Show(
            world, {0, 0, 0}, value, [&] { ++finished; }, nullptr, coins->transform());
        EXPECT_EQ(finished, 1) << value;
        ASSERT_NE(fx, nullptr);
        for (int i = 0; i < 30; ++i) world.Frame(FRAME);
        EXPECT_EQ(fx->gameObject()->childCount(), 0u) << value;
        // An unfinished effect pays when it is torn down, as the scene change test shows, so this
        // one has to remember that it has paid. The frame lets the destruction take effect before
        // the count is read.
        Destroy(fx->gameObject());
        world.Frame(FRAME);
        EXPECT_EQ(finished, 1) << "destroying an effect that already paid out pays nothing more";
    }
}

// The targets lie on opposite sides, so state shared by mistake would show as a wrong x or a wrong
// callback count. Two overlapping runs need 2 * 20 = 40 instances, and the third run must be
// served from those.
TEST_F(FxCurrencyTest, TwoEffectsRunIndependentlyAndReuseLandedPieces) {
    GameObject* other = world.CreateGameObject("Other");
    other->transform()->SetPosition({-700, 300, 0});
    int finishedA = 0;
    int finishedB = 0;
    FxCurrency* a = FxCurrency::Show(
        world, {0, 0, 0}, 100, [&] { ++finishedA; }, nullptr, coins->transform());
    world.Frame(FRAME);
    FxCurrency* b = FxCurrency::Show(
        world, {50, 0, 0}, 100, [&] { ++finishedB; }, nullptr, other->transform());
    ASSERT_NE(a, b);
    EXPECT_EQ(FxCurrency::Instance(world), b);
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finishedA, 1);
    EXPECT_EQ(finishedB, 1);
    // Checked before the third run starts, since a reused piece moves under its new effect and
    // would be missing here.
    ASSERT_EQ(a->gameObject()->childCount(), 20u);
    ASSERT_EQ(b->gameObject()->childCount(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_NEAR(a->gameObject()->child(i)->transform()->position().x, 600, 1e-3);
        EXPECT_NEAR(b->gameObject()->child(i)->transform()->position().x, -700, 1e-3);
    }

    const PrefabHandle gold = a->preGold;
    EXPECT_EQ(world.pool().InstanceCount(gold), 40u);
    int finishedC = 0;
    FxCurrency::Show(
        world, {0, 0, 0}, 5, [&] { ++finishedC; }, nullptr, coins->transform());
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finishedC, 1);
    EXPECT_EQ(world.pool().InstanceCount(gold), 40u) << "a later reward reuses the landed pieces";
}

// The burst fades a piece in from the alpha it has: a new one the template's (clear), a reused
// one where its last flight left it.
TEST_F(FxCurrencyTest, APieceFadesInFromItsOwnAlphaNewOrReused) {
    // Child 0 is launched inside Show, so right after the call this reads the alpha its burst
    // starts from.
    auto alphaOfFirstPiece = [](const FxCurrency& fx) {
        return fx.gameObject()->child(0)->GetComponent<Image>()->color.a;
    };
    FxCurrency* first = FxCurrency::Show(world, {0, 0, 0}, 100, nullptr, nullptr, coins->transform());
    EXPECT_FLOAT_EQ(alphaOfFirstPiece(*first), 0.0f) << "as the template has it";
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    FxCurrency* second = FxCurrency::Show(world, {0, 0, 0}, 100, nullptr, nullptr, coins->transform());
    ASSERT_EQ(world.pool().InstanceCount(second->preGold), 20u) << "the second run reuses the pieces";
    EXPECT_FLOAT_EQ(alphaOfFirstPiece(*second), 1.0f);
}

// The order of calls matters, because the name is looked up in the atlas of an existing effect.
// Before there is one the call changes nothing; afterwards a known name sets the sprite, and an
// unknown one leaves it empty and logs one error.
TEST_F(FxCurrencyTest, MaterialPiecesShowTheSpriteNamedInTheEffectsMaterialAtlas) {
    const Sprite before = FxCurrency::materialSprite(world);
    FxCurrency::SetMaterialSprite(world, "Cherry");
    EXPECT_EQ(FxCurrency::materialSprite(world), before) << "no effect yet, so no atlas to look in";

    FxCurrency* fx = FxCurrency::Show(world, {0, 0, 0}, 0, nullptr, nullptr, coins->transform());
    EXPECT_EQ(fx->materialAtlas.name, "Sprites/Pickups");
    FxCurrency::SetMaterialSprite(world, "Cherry");
    EXPECT_EQ(FxCurrency::materialSprite(world), world.sprites().Named("Cherry"));
    const std::size_t mark = Log::Lines().size();
    FxCurrency::SetMaterialSprite(world, "TileGround");
    EXPECT_FALSE(FxCurrency::materialSprite(world)) << "a sprite of another sheet is not in the atlas";
    EXPECT_EQ(testing_support::ErrorsSince(mark).size(), 1u);

    FxCurrency::SetMaterialSprite(world, "Cherry");
    FxCurrency* material = FxCurrency::Show(world, {0, 0, 0}, 10, nullptr, nullptr, coins->transform(),
                                            RewardType::RandomMaterial);
    EXPECT_EQ(material->gameObject()->childCount(), 0u) << "a material run starts after 0.2 s";
    // 14 frames are 0.233 s, just past the 0.2 s delay.
    for (int i = 0; i < 14; ++i) world.Frame(FRAME);
    ASSERT_GT(material->gameObject()->childCount(), 0u);
    EXPECT_EQ(material->gameObject()->child(0)->GetComponent<Image>()->sprite,
              world.sprites().Named("Cherry"));
}

// Another world's effects are its own: neither the latest effect nor the material sprite of
// one answers for the other.
TEST_F(FxCurrencyTest, EachWorldKeepsItsOwnLatestEffectAndMaterialSprite) {
    World other;
    GameObject* otherLayer = other.CreateGameObject("Canvas Popup 4");
    otherLayer->tag = Popups::TAG_CANVAS_POPUP_4;
    FxCurrency* mine = FxCurrency::Show(world, {0, 0, 0}, 0, nullptr, nullptr, coins->transform());
    FxCurrency* theirs = FxCurrency::Show(other, {0, 0, 0}, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(FxCurrency::Instance(world), mine);
    EXPECT_EQ(FxCurrency::Instance(other), theirs);
    EXPECT_EQ(theirs->gameObject()->parent(), otherLayer);

    FxCurrency::SetMaterialSprite(world, "Cherry");
    EXPECT_EQ(FxCurrency::materialSprite(world), world.sprites().Named("Cherry"));
    EXPECT_FALSE(FxCurrency::materialSprite(other));
}

TEST_F(FxCurrencyTest, PiecesFollowATargetThatMovesDuringTheFlight) {
    int finished = 0;
    FxCurrency* fx = FxCurrency::Show(
        world, {0, 0, 0}, 20, [&] { ++finished; }, nullptr, coins->transform());
    // Half a second in, flights have begun but none can have landed (0.65 s at the earliest).
    for (int i = 0; i < 30; ++i) world.Frame(FRAME);
    // A piece that had stored (600, 450) at launch would miss the new spot, so the flight has to
    // read the target's position as it goes.
    coins->transform()->SetPosition({-300, -200, 0});
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 1);
    for (std::size_t i = 0; i < 20; ++i) {
        const glm::vec3 p = fx->gameObject()->child(i)->transform()->position();
        EXPECT_NEAR(p.x, -300, 1e-3) << i;
        EXPECT_NEAR(p.y, -200, 1e-3) << i;
    }
}

// Ten frames are 0.167 s, well short of the earliest landing at 0.65 s, so no piece is home when
// the scene goes. onFinish then comes from the teardown, and onLand is not called for pieces that
// never arrived.
TEST_F(FxCurrencyTest, ASceneChangeBeforeTheLastPieceLandsStillPaysOnce) {
    int finished = 0;
    int landed = 0;
    FxCurrency::Show(
        world, {0, 0, 0}, 40, [&] { ++finished; }, [&] { ++landed; }, coins->transform());
    for (int i = 0; i < 10; ++i) world.Frame(FRAME);

    Scene* next = world.CreateScene("Next", "Next", 1);
    Scene& old = world.ActiveScene();
    world.SetActiveScene(*next);
    world.UnloadScene(old);
    world.StartScene(*next);
    EXPECT_EQ(finished, 1) << "the coins of an effect cut short are not lost";
    EXPECT_EQ(FxCurrency::Instance(world), nullptr);
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(landed, 0);
}

TEST_F(FxCurrencyTest, APausedGameHoldsTheCoinsInTheAir) {
    int finished = 0;
    FxCurrency::Show(
        world, {0, 0, 0}, 10, [&] { ++finished; }, nullptr, coins->transform());
    world.time().SetTimeScale(0);
    // 300 frames would be 5 s, over twice the longest run, yet at time scale 0 the effect does not
    // finish. It runs on scaled time and carries on once the scale is back.
    for (int i = 0; i < 300; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 0);
    world.time().SetTimeScale(1);
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 1);
}

TEST_F(FxCurrencyTest, WithoutThePopupLayerTheCoinsStillArrive) {
    // The frame completes the destruction before Show needs the layer. The log mark is taken after
    // it, so the first new line comes from Show.
    Destroy(layer);
    world.Frame(FRAME);
    const std::size_t mark = Log::Lines().size();
    int finished = 0;
    FxCurrency* fx = FxCurrency::Show(
        world, {0, 0, 0}, 10, [&] { ++finished; }, nullptr, coins->transform());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->gameObject()->parent(), nullptr);
    ASSERT_GT(Log::Lines().size(), mark);
    EXPECT_NE(Log::Lines()[mark].text.find("Canvas Popup 4"), std::string::npos);
    for (int i = 0; i < 200; ++i) world.Frame(FRAME);
    EXPECT_EQ(finished, 1);
}

// UI boxes are placed by their anchors, not their transforms: the effect measures them where the
// canvas lays them out, in reference units from the canvas centre, whatever the window size.
TEST(FxCurrencyPoints, ALaidOutBoxIsMeasuredFromTheCanvasCentreInReferenceUnits) {
    World world;
    GameObject* canvasObject = world.CreateGameObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* label = world.CreateGameObject("Coins", canvasObject->transform());
    auto* rect = label->AddComponent<RectTransform>();
    rect->SetAnchors({1, 1}, {1, 1});
    rect->anchoredPosition = {-100, -50};
    GameObject* loose = world.CreateGameObject("Loose");
    loose->transform()->SetPosition({3, 4, 5});

    // With both anchors in the top right corner, x is 1920 / 2 - 100 = 860 and y is 1080 / 2 - 50
    // = 490. The half-size window must give the same numbers, and needs its own layout pass before
    // the box is measured.
    for (glm::ivec2 screen : {glm::ivec2{1920, 1080}, glm::ivec2{960, 540}}) {
        Canvas::SetScreen(world, screen, {0, 0, screen.x, screen.y});
        Canvas::LayoutAll(world);
        const glm::vec3 p = FxCurrency::PointOf(*label->transform());
        EXPECT_NEAR(p.x, 860, 0.01) << screen.x;
        EXPECT_NEAR(p.y, 490, 0.01) << screen.x;
    }
    EXPECT_EQ(FxCurrency::PointOf(*loose->transform()), glm::vec3(3, 4, 5));
    Canvas::SetScreen(world, {1280, 720}, {0, 0, 1280, 720});
}

}  // namespace
