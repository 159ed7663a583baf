/*
 * Checks the trade of fruit for lives and the two menus that offer a new start when lives run out.
 * The tests call the menu methods directly, without clicks or frames, and read back quantities,
 * labels, button states and preferences. In the trade menu, increasing and decreasing only change
 * a pending order; GetExtraLives then moves it into the stored bank and fruit. The tests that
 * depend on stored counts clear the preferences before and after, so a leftover bank cannot change
 * a result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/Player/CharacterDataSO.h"
#include "game/UI/ExtraLivesMenu.h"
#include "game/UI/GameOverMenu.h"
#include "game/UI/InsufficientLivesMenu.h"
#include "tests/support/LogLines.h"

using namespace engine;
using namespace game;

namespace {

// An extra-lives menu with its labels and buttons, on a catalogue of the given trade rules.
struct TradeWorld {
    World world;
    ExtraLivesMenu* menu = nullptr;

    // Stores the bank and fruit before the menu is created. By default a life costs three fruit,
    // an order may hold ten lives, and nothing is stored.
    explicit TradeWorld(int factor = 3, int bound = 10, int foods = 0, int bank = 0) {
        Log::Clear();
        world.prefs().DeleteAll();
        world.prefs().SetInt("Foods", foods);
        world.prefs().SetInt("LifeCount", bank);
        auto catalogue = std::make_shared<CharacterDataSO>();
        catalogue->playerLifeData.FoodTradeForLivesFactor = factor;
        catalogue->playerLifeData.MaxLivesBound = bound;
        GameObject* root = world.CreateGameObject("ExtraLives");
        // Kept inactive while it is wired up and switched on last, so whatever the menu does on
        // activation finds its catalogue, labels and buttons in place.
        root->SetActive(false);
        root->AddComponent<Canvas>()->SetEnabled(false);
        menu = root->AddComponent<ExtraLivesMenu>();
        menu->charData = catalogue;
        menu->totalLifeCount = Label("Bank");
        menu->totalFoodCount = Label("Foods");
        menu->buyingLifeCount = Label("Lives");
        menu->deductingFoodCount = Label("Cost");
        menu->increaseLifeCountBtn = world.CreateGameObject("Increase")->AddComponent<Button>();
        menu->decreaseLifeCountBtn = world.CreateGameObject("Decrease")->AddComponent<Button>();
        root->SetActive(true);
    }
    ~TradeWorld() { world.prefs().DeleteAll(); }

    Text* Label(const char* name) { return world.CreateGameObject(name)->AddComponent<Text>(); }
    int Bank() { return world.prefs().GetInt("LifeCount"); }
    int Foods() { return world.prefs().GetInt("Foods"); }
    bool CanAdd() const { return menu->increaseLifeCountBtn->interactable; }
    bool CanRemove() const { return menu->decreaseLifeCountBtn->interactable; }
    // Calls the menu itself, not the button, so it also goes through when the button is greyed
    // out. That is how the tests reach the menu's own limit.
    void Add(int times) {
        for (int i = 0; i < times; ++i) menu->IncreaseBuyingLifeCount();
    }
};

}  // namespace

TEST(ExtraLivesMenu, SevenFruitAtThreeEachBuyTwoLivesAndNoThird) {
    // Two lives cost 6 of the 7 fruit, and the 1 left over is less than the price of 3.
    TradeWorld w(3, 10, 7, 1);
    w.menu->OpenMenu();
    EXPECT_TRUE(w.CanAdd());
    EXPECT_FALSE(w.CanRemove());
    EXPECT_EQ(w.menu->totalFoodCount->text, "7");

    w.Add(2);
    EXPECT_EQ(w.menu->currLifeQty, 2);
    // The fruit quantity is kept as a negative number, ready to be added to the stored count: 7 +
    // -6 leaves 1.
    EXPECT_EQ(w.menu->currFoodQty, -6);
    EXPECT_EQ(w.menu->deductingFoodCount->text, "-6");
    EXPECT_FALSE(w.CanAdd()) << "one fruit is left";
    EXPECT_TRUE(w.CanRemove());
    w.Add(1);
    EXPECT_EQ(w.menu->currLifeQty, 2) << "a third life is not on offer";

    // Pays out the order: the bank goes from 1 to 3, the fruit from 7 to 1, and the order returns
    // to zero together with its label.
    w.menu->GetExtraLives();
    EXPECT_EQ(w.Bank(), 3);
    EXPECT_EQ(w.Foods(), 1);
    EXPECT_EQ(w.menu->currLifeQty, 0);
    EXPECT_EQ(w.menu->currFoodQty, 0);
    EXPECT_EQ(w.menu->totalLifeCount->text, "3");
    EXPECT_EQ(w.menu->buyingLifeCount->text, "0");
    EXPECT_FALSE(w.CanAdd());
}

TEST(ExtraLivesMenu, RemovingFromAnEmptyOrderDoesNothing) {
    TradeWorld w(3, 10, 9, 0);
    w.menu->OpenMenu();
    // Without a stop at zero this would order -1 lives and hand back 3 fruit. The second of the
    // two calls further down meets the same stop after a real order was undone.
    w.menu->DecreaseBuyingLifeCount();
    EXPECT_EQ(w.menu->currLifeQty, 0);
    EXPECT_EQ(w.menu->currFoodQty, 0);
    w.Add(1);
    w.menu->DecreaseBuyingLifeCount();
    w.menu->DecreaseBuyingLifeCount();
    EXPECT_EQ(w.menu->currLifeQty, 0);
    EXPECT_EQ(w.menu->currFoodQty, 0);
}

TEST(ExtraLivesMenu, TheBoundStopsTheOrderAndABankAtTheBoundStillPaysTheFruit) {
    // The bound is compared with the bank as it was before the purchase. A bank of 4 takes an
    // order of 3 and ends at 7, past the bound of 5, while a bank of 5 stays at 5 although 2 x 3
    // fruit are paid, 30 down to 24.
    struct Case {
        const char* what;
        int bank;
        int order;
        int bankAfter;
        int foodsAfter;
    };
    // Bound 5, 3 fruit a life, 30 fruit.
    for (const Case c : {Case{"below the bound, the sum is not clamped", 4, 3, 7, 21},
                         Case{"at the bound, nothing is added", 5, 2, 5, 24},
                         Case{"above the bound", 8, 1, 8, 27}, Case{"an empty order", 2, 0, 2, 30}}) {
        SCOPED_TRACE(c.what);
        TradeWorld w(3, 5, 30, c.bank);
        w.menu->OpenMenu();
        w.Add(c.order);
        // Holds for banks at or above the bound too: the bound limits the size of the order, not
        // the bank and order together.
        ASSERT_EQ(w.menu->currLifeQty, c.order);
        w.menu->GetExtraLives();
        EXPECT_EQ(w.Bank(), c.bankAfter);
        EXPECT_EQ(w.Foods(), c.foodsAfter);
    }
    // 300 fruit would pay for 100 lives, so only the bound can stop the nine increases at 5.
    TradeWorld w(3, 5, 300, 0);
    w.menu->OpenMenu();
    w.Add(9);
    EXPECT_EQ(w.menu->currLifeQty, 5) << "an order stops at the bound";
    EXPECT_FALSE(w.CanAdd());
}

TEST(ExtraLivesMenu, ThePendingOrderOutlivesClosingUntilReset) {
    TradeWorld w(3, 10, 9, 0);
    w.menu->OpenMenu();
    w.Add(2);
    w.menu->CloseMenu();
    w.menu->OpenMenu();
    EXPECT_EQ(w.menu->buyingLifeCount->text, "2");
    // Zeroes the two quantities but writes no label, so the 2 stays on show until another call
    // refreshes it.
    w.menu->ResetQty();
    EXPECT_EQ(w.menu->currLifeQty, 0);
    EXPECT_EQ(w.menu->currFoodQty, 0);
    EXPECT_EQ(w.menu->buyingLifeCount->text, "2") << "a reset leaves the labels as they were";
}

TEST(ExtraLivesMenu, APriceOfNoFruitInTheCatalogueIsRefusedWithOneError) {
    const std::size_t mark = Log::Lines().size();
    TradeWorld w(0, 10, 0, 0);
    // The menu keeps its own price of 3 when the catalogue gives 0, since a price of zero would
    // make every life free.
    EXPECT_EQ(w.menu->foodTradeFactor, 3);
    const auto errors = testing_support::ErrorsSince(mark);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("FoodTradeForLivesFactor is 0"), std::string::npos) << errors[0];
    w.menu->OpenMenu();
    EXPECT_FALSE(w.CanAdd()) << "no fruit, no life";

    TradeWorld priced(5);
    EXPECT_EQ(priced.menu->foodTradeFactor, 5) << "the catalogue's price replaces the default";
}

TEST(LifeMenus, StartAgainShowsAtAnEmptyBankInTheGameOverMenuAndBelowZeroInTheOther) {
    World world;
    world.prefs().DeleteAll();
    auto* gameOver = world.CreateGameObject("GameOver")->AddComponent<GameOverMenu>();
    gameOver->startAgainBtn = world.CreateGameObject("GameOver StartAgain")->AddComponent<Button>();
    auto* insufficient = world.CreateGameObject("Insufficient")->AddComponent<InsufficientLivesMenu>();
    insufficient->startAgainBtn = world.CreateGameObject("Insufficient StartAgain")->AddComponent<Button>();
    struct Case {
        int bank;
        bool gameOverShows;
        bool insufficientShows;
    };
    // No life count is stored yet, and a missing one must act like a bank of 0: one button shows
    // and the other does not.
    gameOver->SetStartAgainBtn();
    insufficient->SetStartAgainBtn();
    EXPECT_TRUE(gameOver->startAgainBtn->gameObject()->activeSelf()) << "a fresh install";
    EXPECT_FALSE(insufficient->startAgainBtn->gameObject()->activeSelf()) << "a fresh install";
    // The values lie on both sides of the two thresholds: the game-over button shows at 0 and
    // below, the other only below 0.
    for (const Case c : {Case{-1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(c.bank);
        world.prefs().SetInt("LifeCount", c.bank);
        // The same buttons serve all rows, so the call has to hide as well as show: the second
        // button appears at -1 and must go again at 0.
        gameOver->SetStartAgainBtn();
        insufficient->SetStartAgainBtn();
        EXPECT_EQ(gameOver->startAgainBtn->gameObject()->activeSelf(), c.gameOverShows);
        EXPECT_EQ(insufficient->startAgainBtn->gameObject()->activeSelf(), c.insufficientShows);
    }
    world.prefs().DeleteAll();
}

TEST(LifeMenus, OnlyTheGameOverMenuHoldsTheGameClock) {
    World world;
    GameObject* over = world.CreateGameObject("GameOver");
    auto* overCanvas = over->AddComponent<Canvas>();
    auto* gameOver = over->AddComponent<GameOverMenu>();
    gameOver->mainPanel = world.CreateGameObject("Main");
    GameObject* lives = world.CreateGameObject("Insufficient");
    auto* livesCanvas = lives->AddComponent<Canvas>();
    auto* insufficient = lives->AddComponent<InsufficientLivesMenu>();
    insufficient->mainPanel = world.CreateGameObject("Lives Main");

    gameOver->OpenGameOverMenu();
    EXPECT_TRUE(overCanvas->enabled()) << "its own canvas when none is set";
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    // Opening the extra-lives menu only swaps the main panel out; closing it brings the panel back
    // while the game-over menu stays open.
    gameOver->OnExtraLivesMenuOpen();
    EXPECT_FALSE(gameOver->mainPanel->activeSelf());
    gameOver->OnExtraLivesMenuClose();
    EXPECT_TRUE(gameOver->mainPanel->activeSelf());
    gameOver->CloseGameOverMenu();
    EXPECT_FALSE(overCanvas->enabled());
    EXPECT_EQ(world.time().timeScale(), 1.0f);

    // 0.3 is neither paused nor normal speed, so a menu that stopped the clock or reset it to 1
    // would be noticed.
    world.time().SetTimeScale(0.3f);
    insufficient->OpenMenu();
    EXPECT_TRUE(livesCanvas->enabled());
    insufficient->OnExtraLivesMenuOpen();
    EXPECT_FALSE(insufficient->mainPanel->activeSelf());
    insufficient->CloseMenu();
    EXPECT_FALSE(livesCanvas->enabled());
    EXPECT_EQ(world.time().timeScale(), 0.3f);
    world.time().SetTimeScale(1.0f);
}
