/*
 * Checks the playable characters from their data to the screens that offer them. The first tests
 * hold the shipped catalogue to its rules: complete, distinct, equal to the player template for
 * entry 0, and within the reach the levels allow. The next ones spawn a player from a stored index
 * and play a character's animation in a popup. The rest drive the selection menu in the real menu
 * scene, mostly with small catalogues and user records put in place of the stored ones. The stored
 * "Character" number is an index into the catalogue, which links the loader to the menu.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdk/Analytics.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Manager/UserManager.h"
#include "game/Player/CharacterDataSO.h"
#include "game/Player/PlayerMovement.h"
#include "game/UI/CharacterSelectionMenu.h"
#include "game/UI/ReceiveNewCharacterPopup.h"
#include "game/Utilities/Toast.h"
#include "tests/support/LogLines.h"
#include "tests/support/PlayerTestLevel.h"

using namespace engine;
using namespace game;

namespace {

// Sixty frames make one second, which the frame counts below rely on.
constexpr double FRAME = 1.0 / 60.0;

// Gravity scale 4 on the default gravity, as every level plays.
constexpr float GRAVITY = 4 * 9.81f;
// Height reached by a jump that leaves at `speed`, from v² / 2g. A speed of 14 gives 196 / 78.48,
// about 2.5 units.
float Rise(float speed) {
    return speed * speed / (2 * GRAVITY);
}

std::shared_ptr<const CharacterDataSO> Catalogue(World& world) {
    return world.resources().LoadData<CharacterDataSO>(CharacterDataSO::PATH);
}

}  // namespace

// The exact size, the ban on None and the ban on repeats together prove that each name appears
// exactly once.
TEST(CharacterCatalogue, HoldsEveryCharacterOnceWithItsLookAndValidRules) {
    World world;
    const std::size_t mark = Log::Lines().size();
    auto catalogue = Catalogue(world);
    EXPECT_TRUE(testing_support::ErrorsSince(mark).empty());

    // One less than the number of names, because None is a name but not a character.
    ASSERT_EQ(catalogue->characterData.size(), static_cast<std::size_t>(CHARACTER_NAME_COUNT - 1));
    EXPECT_EQ(catalogue->characterData[0].charName, CharacterName::Spern_Guy)
        << "the starter is the default selection";
    std::set<CharacterName> names;
    std::set<std::string> sprites;
    std::set<CharacterRare> rarities;
    for (const CharacterData& entry : catalogue->characterData) {
        SCOPED_TRACE(CharacterEnumName(entry.charName));
        EXPECT_NE(entry.charName, CharacterName::None);
        // insert().second is false when the value was already in the set, which is how a repeat
        // shows.
        EXPECT_TRUE(names.insert(entry.charName).second) << "listed twice";
        EXPECT_TRUE(entry.charSprite.valid());
        EXPECT_TRUE(sprites.insert(entry.charSprite.name()).second) << "shares its portrait";
        // An ASSERT, because the loop below reads through the pointer.
        ASSERT_NE(entry.animatorController, nullptr);
        // The animator is driven by these parameter names, so a controller without one of them
        // could not play that movement for its character.
        for (const char* trigger : {"idle", "run", "jump", "pull", "sit"}) {
            bool found = false;
            for (const auto& parameter : entry.animatorController->parameters)
                found |= parameter.name == trigger;
            EXPECT_TRUE(found) << "no \"" << trigger << "\" animation";
        }
        rarities.insert(entry.rarity);
        // Zero asks for no deaths. Otherwise this is the life count the player must sink to, which
        // is why it is negative.
        EXPECT_LE(entry.unLockDeathCount, 0);
        EXPECT_GE(entry.unlocksAtLvl, 0);
    }
    // Every rarity must be used by at least one character.
    EXPECT_EQ(rarities.size(), static_cast<std::size_t>(CHARACTER_RARE_COUNT));
    // The menu shows the speed class, the jump and the dash: each character differs in one of them.
    const CharacterData& starter = catalogue->characterData[0];
    // Holds the speed's label and not its number, so two speeds within the same class count as
    // equal, just as they look the same in the menu.
    auto shown = [](const CharacterData& e) {
        return std::tuple(MoveSpeedLabel(e.moveSpeed), e.jumpForce, e.dashSpeed, e.dashDuration,
                          e.dashCooldownDuration);
    };
    // Starts at 1 because entry 0 is the starter itself. The others are compared with it, not with
    // one another.
    for (std::size_t i = 1; i < catalogue->characterData.size(); ++i)
        EXPECT_NE(shown(catalogue->characterData[i]), shown(starter))
            << CharacterEnumName(catalogue->characterData[i].charName);
    EXPECT_GT(catalogue->playerLifeData.MaxLivesBound, 0);
    EXPECT_GT(catalogue->playerLifeData.FoodTradeForLivesFactor, 0);
}

// Every replay was recorded with the player template's values, and a fresh player wears entry 0.
TEST(CharacterCatalogue, TheStarterMovesExactlyAsThePlayerTemplate) {
    World world;
    const CharacterData& starter = Catalogue(world)->characterData[0];
    // Reads the template's raw JSON and not a spawned player, whose values would already have been
    // replaced by those of the character.
    const nlohmann::json player = *AssetPaths(AssetPaths::Find()).ReadJson("Resources/Prefabs/Player.json");
    nlohmann::json movement;
    for (const auto& component : player["components"])
        if (component["type"] == "PlayerMovement") movement = component;
    // A json value that was never assigned is null, so a template without the component stops here
    // and not in the reads below.
    ASSERT_TRUE(movement.is_object());

    // Vectors are stored in the template as [x, y] arrays, hence the [0] and [1] on the offsets
    // and forces further down.
    EXPECT_FLOAT_EQ(starter.moveSpeed, movement["moveSpeed"].get<float>());
    EXPECT_FLOAT_EQ(starter.jumpForce, movement["jumpForce"].get<float>());
    EXPECT_FLOAT_EQ(starter.extraJumpForce, movement["extraJumpForce"].get<float>());
    EXPECT_EQ(starter.maxAirJumpCnt, movement["maxAirJumpCnt"].get<int>());
    EXPECT_FLOAT_EQ(starter.dashSpeed, movement["dashSpeed"].get<float>());
    EXPECT_FLOAT_EQ(starter.dashDuration, movement["dashDuration"].get<float>());
    EXPECT_FLOAT_EQ(starter.dashCooldownDuration, movement["dashCooldownDuration"].get<float>());
    EXPECT_EQ(starter.canWallGrab, movement["canWallGrab"].get<bool>());
    EXPECT_FLOAT_EQ(starter.grabCheckRadius, movement["grabCheckRadius"].get<float>());
    EXPECT_FLOAT_EQ(starter.grabRightOffset.x, movement["grabRightOffset"][0].get<float>());
    EXPECT_FLOAT_EQ(starter.grabRightOffset.y, movement["grabRightOffset"][1].get<float>());
    EXPECT_FLOAT_EQ(starter.grabLeftOffset.x, movement["grabLeftOffset"][0].get<float>());
    EXPECT_FLOAT_EQ(starter.grabLeftOffset.y, movement["grabLeftOffset"][1].get<float>());
    EXPECT_FLOAT_EQ(starter.wallSlideSpeed, movement["wallSlideSpeed"].get<float>());
    EXPECT_FLOAT_EQ(starter.wallJumpForce.x, movement["wallJumpForce"][0].get<float>());
    EXPECT_FLOAT_EQ(starter.wallJumpForce.y, movement["wallJumpForce"][1].get<float>());
}

// The levels are built for the starter's reach (a 2.5-unit jump, a 1.3-unit air jump, a 4.2-unit
// dash at 7 units/s, wall jumps): no character may reach less, or a gap or a chase becomes
// impossible. Nor may one rise much higher from the ground, where a low ceiling carries spikes,
// or climb 6 units with all its jumps, where islands are meant to be reached from an enemy only.
TEST(CharacterCatalogue, EveryCharacterKeepsTheReachTheLevelsAreBuiltFor) {
    // Most limits are one-sided: a character may be better than the starter up to a cap but never
    // worse. Where less is better, as with the dash cooldown and the wall slide speed, the
    // starter's value is the upper limit.
    World world;
    const CharacterData& starter = Catalogue(world)->characterData[0];
    for (const CharacterData& entry : Catalogue(world)->characterData) {
        SCOPED_TRACE(CharacterEnumName(entry.charName));
        EXPECT_GE(entry.moveSpeed, starter.moveSpeed);
        EXPECT_LE(entry.moveSpeed, 9.5f);
        EXPECT_GE(entry.jumpForce, starter.jumpForce);
        // Compares heights and not forces, because the height grows with the square of the force.
        // Against a force of 14, 14.5 rises about 0.18 units more and passes, while 14.6 rises
        // about 0.22 more and fails.
        EXPECT_LE(Rise(entry.jumpForce) - Rise(starter.jumpForce), 0.2f);
        EXPECT_GE(entry.extraJumpForce, starter.extraJumpForce);
        EXPECT_GE(entry.maxAirJumpCnt, starter.maxAirJumpCnt);
        // Takes the best case, where each air jump begins at the top of the rise before it, so the
        // heights simply add up.
        EXPECT_LT(Rise(entry.jumpForce) + entry.maxAirJumpCnt * Rise(entry.extraJumpForce), 6.0f);
        // Distance is speed times duration, so a faster but shorter dash is allowed. The small
        // allowance absorbs float rounding when two different pairs give the same distance.
        EXPECT_GE(entry.dashSpeed * entry.dashDuration, starter.dashSpeed * starter.dashDuration - 1e-4f);
        EXPECT_LE(entry.dashSpeed * entry.dashDuration, 6.0f);
        EXPECT_LE(entry.dashCooldownDuration, starter.dashCooldownDuration);
        EXPECT_TRUE(entry.canWallGrab);
        EXPECT_LE(entry.wallSlideSpeed, starter.wallSlideSpeed);
        EXPECT_EQ(entry.wallJumpForce, starter.wallJumpForce);
        // The wall probes belong to the player's collider, not to the character.
        EXPECT_EQ(entry.grabCheckRadius, starter.grabCheckRadius);
        EXPECT_EQ(entry.grabRightOffset, starter.grabRightOffset);
        EXPECT_EQ(entry.grabLeftOffset, starter.grabLeftOffset);
    }
}

TEST(CharacterLoader, DressesThePlayerAsTheStoredCharacterAndTakesTheFirstForAnIndexOutside) {
    // `stored` is the index in the preferences, `worn` the entry the player must end up with, and
    // `warned` whether the log must say that the index was outside.
    struct Case {
        int stored;
        int worn;
        bool warned;
    };
    // The catalogue has 20 entries, so 19 is the last valid index, and 20 and -1 are the nearest
    // ones outside on either side.
    for (const Case c : {Case{5, 5, false}, Case{19, 19, false}, Case{20, 0, true}, Case{-1, 0, true}}) {
        SCOPED_TRACE(c.stored);
        testing_support::PlayerTestLevel level;
        // Must come before the spawn, since the player is checked right afterwards without a frame
        // in between.
        level.world.prefs().SetInt("Character", c.stored);
        const std::size_t mark = Log::Lines().size();
        PlayerMovement& player = level.SpawnPlayer({0, 0});
        const CharacterData& entry = Catalogue(level.world)->characterData[static_cast<std::size_t>(c.worn)];

        EXPECT_EQ(player.moveSpeed, entry.moveSpeed);
        EXPECT_EQ(player.maxAirJumpCnt, entry.maxAirJumpCnt);
        EXPECT_EQ(player.dashCooldownDuration, entry.dashCooldownDuration);
        EXPECT_EQ(player.charSprite->sprite, entry.charSprite);
        EXPECT_EQ(player.animator->controller, entry.animatorController);
        bool warned = false;
        for (std::size_t i = mark; i < Log::Lines().size(); ++i)
            warned |= Log::Lines()[i].text.find("outside the 20 entries") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
        // An index outside is also corrected in the preferences, so they hold 0 afterwards. The
        // fallback of -7 matches no expected value, so a missing key cannot pass.
        EXPECT_EQ(level.world.prefs().GetInt("Character", -7), c.warned ? 0 : c.stored);
    }
}

TEST(ReceiveNewCharacterPopup, TheImagePlaysTheCharactersAnimation) {
    World world;
    const CharacterData& entry = Catalogue(world)->characterData[9];
    GameObject* root = world.CreateGameObject("Popup");
    auto* renderer = root->AddComponent<SpriteRenderer>();
    // The renderer is switched off so that it does not draw, yet its sprite must still change: the
    // image is expected to show the same one.
    renderer->SetEnabled(false);
    auto* animator = root->AddComponent<Animator>();
    auto* image = root->AddComponent<Image>();
    auto* popup = root->AddComponent<ReceiveNewCharacterPopup>();
    popup->m_characterAnimator = animator;
    popup->m_characterSpriteRenderer = renderer;
    popup->m_characterImage = image;

    popup->SetData(entry);
    // The state and the image are examined only after two frames have given the animator time to
    // enter its first state.
    world.Frame(FRAME);
    world.Frame(FRAME);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    std::set<std::string> shown;
    // One second of frames. The set drops repeats, so it ends up with exactly the sprites that
    // were shown, and both idle pictures must be among them.
    for (int i = 0; i < 60; ++i) {
        world.Frame(FRAME);
        ASSERT_TRUE(image->sprite.valid());
        EXPECT_EQ(image->sprite, renderer->sprite);
        shown.insert(image->sprite.name());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"PlayerIdle0_BlackPink", "PlayerIdle1_BlackPink"}));
}

namespace {

// The menu scene with the character menu on show, its user record and catalogue in the test's hands.
struct CharacterMenuWorld {
    World world;
    // Built from the world, so it must stay declared after it.
    SceneManager scenes{world};
    CharacterSelectionMenu* menu = nullptr;
    UserManager* user = nullptr;

    // Preferences are wiped before the scene loads, so the menu starts from a fresh user and not
    // from what an earlier test stored. The analytics events are cleared last, which leaves only
    // those caused by the test. EXPECT is used because gtest's ASSERT macros cannot return from a
    // constructor.
    CharacterMenuWorld() {
        Log::Clear();
        world.prefs().DeleteAll();
        EXPECT_TRUE(scenes.LoadSceneNow("Menu"));
        world.Frame(FRAME);
        menu = world.FindObjectOfType<CharacterSelectionMenu>();
        user = UserManager::Instance(world);
        EXPECT_NE(menu, nullptr);
        EXPECT_NE(user, nullptr);
        world.analytics().ClearEvents();
    }
    ~CharacterMenuWorld() { world.prefs().DeleteAll(); }

    // A catalogue of the given entries in place of the shipped one.
    void UseCatalogue(std::vector<CharacterData> entries) {
        auto catalogue = std::make_shared<CharacterDataSO>();
        // Entries made by the tests have no portrait, so each borrows the shipped starter's. Only
        // the menu's data is replaced here: the screen changes with the next ShowCharacter.
        for (CharacterData& entry : entries) entry.charSprite = Catalogue(world)->characterData[0].charSprite;
        catalogue->characterData = std::move(entries);
        menu->charData = catalogue;
    }
    void SetUser(int coin, int lifeCount, std::vector<CharacterName> owned) {
        // Changes a copy and hands it back whole, so the fields not named here keep their values.
        UserData data = user->userData();
        data.Coin = coin;
        data.LifeCount = lifeCount;
        data.ListCharacterOpenned = std::move(owned);
        user->SetUserData(data);
    }
    std::string Label() const { return menu->selectBtnText->text; }
    bool Interactable() const { return menu->selectBtn->interactable; }
    int Events(std::string_view name) {
        // The comparison adds 1 for a match and 0 otherwise.
        int count = 0;
        for (const auto& event : world.analytics().Events()) count += event.name == name;
        return count;
    }
};

// With the defaults an entry has no level or death condition, so only its price and ownership
// matter. `deaths` is a life count to sink to, given as zero or below.
CharacterData Entry(CharacterName name, int price, int level = 0, int deaths = 0) {
    CharacterData entry;
    entry.charName = name;
    entry.price = price;
    entry.unlocksAtLvl = level;
    entry.unLockDeathCount = deaths;
    return entry;
}

}  // namespace

// Each case puts one entry beside the starter and checks the label, whether the button can be
// pressed, and the lock. The cases fix the order of the conditions: level and deaths come before
// ownership, then the worn state, then the price.
TEST(CharacterSelectionMenu, TheActionButtonSaysWhatThePlayerCanDoWithTheEntryOnShow) {
    struct Case {
        const char* what;
        CharacterData entry;
        int levelReached;
        int lifeCount;
        bool owned;
        bool selected;
        std::string label;
        bool interactable;
    };
    // Level 12 opens once 11 has been reached, so 10 is still short. The death cases count down
    // from 3 lives: 12 deaths leave -9, which is not enough for -10, and the 13th gets there.
    const Case cases[] = {
        {"level 12 not reachable yet", Entry(CharacterName::Red_Guy, 100, 12), 10, 3, false, false,
         "Unlock Lv 12", false},
        {"level 12 playable", Entry(CharacterName::Red_Guy, 100, 12), 11, 3, false, false, "BUY", true},
        {"owned but short of its level", Entry(CharacterName::Red_Guy, 100, 12), 0, 3, true, false,
         "Unlock Lv 12", false},
        {"12 deaths of 13", Entry(CharacterName::Dirty_Guy, 0, 0, -10), 0, -9, false, false,
         "Unlock -10 Death", false},
        {"13 deaths", Entry(CharacterName::Dirty_Guy, 0, 0, -10), 0, -10, false, false, "UNLOCK", true},
        {"level met, deaths not", Entry(CharacterName::Dirty_Guy, 0, 3, -10), 5, 0, false, false,
         "Unlock -10 Death", false},
        {"owned, worn", Entry(CharacterName::Jack, 500), 0, 3, true, true, "SELECTED", false},
        {"owned, not worn", Entry(CharacterName::Jack, 500), 0, 3, true, false, "SELECT", true},
        {"free", Entry(CharacterName::Jack, 0), 0, 3, false, false, "UNLOCK", true},
        {"priced below zero is free", Entry(CharacterName::Jack, -5), 0, 3, false, false, "UNLOCK", true},
    };
    CharacterMenuWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry under test sits at index 1, so storing 0 as the character means that the
        // starter is worn.
        w.UseCatalogue({Entry(CharacterName::Spern_Guy, 0), c.entry});
        w.world.prefs().SetInt("LEVEL_REACHED", c.levelReached);
        w.world.prefs().SetInt("Character", c.selected ? 1 : 0);
        std::vector<CharacterName> owned = {CharacterName::Spern_Guy};
        if (c.owned) owned.push_back(c.entry.charName);
        w.SetUser(0, c.lifeCount, owned);
        // Called last, after the catalogue, preferences and user are in place, because it works
        // out the label from them.
        w.menu->ShowCharacter(1);
        EXPECT_EQ(w.Label(), c.label);
        EXPECT_EQ(w.Interactable(), c.interactable);
        // The lock depends on ownership alone: an owned character short of its level shows no lock
        // although its button is off.
        EXPECT_EQ(w.menu->lockCharGameObjet->activeSelf(), !c.owned);
    }
}

// Covers the boundary where price and coins are equal: 1500 - 1500 leaves 0, and a single press
// both buys and wears.
TEST(CharacterSelectionMenu, BuyingWithExactlyThePriceLeavesNothingAndWearsTheCharacter) {
    CharacterMenuWorld w;
    w.UseCatalogue({Entry(CharacterName::Spern_Guy, 0), Entry(CharacterName::Rich_Guy, 1500)});
    w.SetUser(1500, 3, {CharacterName::Spern_Guy});
    w.menu->ShowCharacter(1);
    ASSERT_EQ(w.Label(), "BUY");

    w.menu->SelectChar();
    EXPECT_EQ(w.user->userData().Coin, 0);
    EXPECT_TRUE(w.user->userData().HasCharacter(CharacterName::Rich_Guy));
    EXPECT_EQ(w.world.prefs().GetInt("Character"), 1);
    EXPECT_EQ(w.Label(), "SELECTED");
    EXPECT_FALSE(w.menu->lockCharGameObjet->activeSelf());
    EXPECT_EQ(w.Events("buy_skin"), 1);
    // Looks at the first event, so the purchase must be reported before the choice.
    EXPECT_EQ(w.world.analytics().Events().front().params.dump(), R"({"value_event":"Rich_Guy"})");
    EXPECT_EQ(w.Events("choose_skin"), 1);
    // The lock fades out over three seconds.
    w.world.Frame(FRAME);
    EXPECT_GT(w.menu->lockCharCanvasGroup->alpha, 0.5f);
    // With the frame above, 191 frames last about 3.18 seconds, a little past the fade's three.
    for (int i = 0; i < 190; ++i) w.world.Frame(FRAME);
    EXPECT_EQ(w.menu->lockCharCanvasGroup->alpha, 0.0f);
}

// The other side of the same boundary: 1499 coins against 1500 must leave the coins, ownership,
// stored choice, lock and events as they were.
TEST(CharacterSelectionMenu, OneCoinShortShowsTheToastAndChangesNothing) {
    CharacterMenuWorld w;
    w.UseCatalogue({Entry(CharacterName::Spern_Guy, 0), Entry(CharacterName::Rich_Guy, 1500)});
    w.SetUser(1499, 3, {CharacterName::Spern_Guy});
    w.menu->ShowCharacter(1);

    w.menu->SelectChar();
    // The toast is looked up only after a frame has passed.
    w.world.Frame(FRAME);
    ASSERT_NE(Toast::Instance(w.world), nullptr);
    EXPECT_EQ(Toast::Instance(w.world)->TxtContent->text, "You're so poor ! Not enough gold");
    EXPECT_EQ(w.user->userData().Coin, 1499);
    EXPECT_FALSE(w.user->userData().HasCharacter(CharacterName::Rich_Guy));
    // The fixture wiped the preferences, so getting the fallback of -1 back proves that the key
    // was not written.
    EXPECT_EQ(w.world.prefs().GetInt("Character", -1), -1);
    EXPECT_EQ(w.Label(), "BUY");
    EXPECT_TRUE(w.menu->lockCharGameObjet->activeSelf());
    EXPECT_TRUE(w.world.analytics().Events().empty());
}

TEST(CharacterSelectionMenu, AFreeEntryIsUnlockedAndWornInOnePressWithoutABuyEvent) {
    CharacterMenuWorld w;
    w.UseCatalogue({Entry(CharacterName::Spern_Guy, 0), Entry(CharacterName::Poor_Guy, 0)});
    w.SetUser(100, 3, {CharacterName::Spern_Guy});
    w.menu->ShowCharacter(1);

    w.menu->SelectChar();
    EXPECT_TRUE(w.user->userData().HasCharacter(CharacterName::Poor_Guy));
    EXPECT_EQ(w.user->userData().Coin, 100);
    EXPECT_EQ(w.world.prefs().GetInt("Character"), 1);
    EXPECT_EQ(w.Label(), "SELECTED");
    EXPECT_EQ(w.Events("buy_skin"), 0);
    EXPECT_EQ(w.Events("choose_skin"), 1);

    // An owned entry pressed again (the button is off, but a binding may still call it) is worn again.
    w.world.prefs().SetInt("Character", 0);
    w.menu->SelectChar();
    EXPECT_EQ(w.world.prefs().GetInt("Character"), 1);
    EXPECT_EQ(w.Events("choose_skin"), 2);
    // Still the starter and Poor_Guy: the second press must not add the name again.
    EXPECT_EQ(w.user->userData().ListCharacterOpenned.size(), 2u);
}

// Uses the shipped catalogue. With 20 entries, stepping back from 0 lands on 19, and stepping
// forward from there returns to 0.
TEST(CharacterSelectionMenu, BrowsingWrapsAroundBothEndsAndShowsTheEntry) {
    CharacterMenuWorld w;
    const auto& entries = w.menu->charData->characterData;
    const int last = static_cast<int>(entries.size()) - 1;
    EXPECT_EQ(w.menu->currChar, 0) << "opens on the worn character";
    w.menu->ShowPrevious();
    EXPECT_EQ(w.menu->currChar, last);
    EXPECT_EQ(w.menu->charNameText->text, "White Vision");
    EXPECT_EQ(w.menu->charImg->sprite, entries[static_cast<std::size_t>(last)].charSprite);
    // The border sprites are indexed by the rarity's enum value, so the list must keep the enum's
    // order.
    EXPECT_EQ(w.menu->borderCharImg->sprite,
              w.menu->listBorderSprite[static_cast<std::size_t>(CharacterRare::Epic)]);
    w.menu->ShowNext();
    EXPECT_EQ(w.menu->currChar, 0);
    EXPECT_EQ(w.menu->charNameText->text, "Spern Guy");
    EXPECT_EQ(w.menu->moveSpeedText->text, "Medium");
    EXPECT_EQ(w.menu->dashDurationText->text, "0.2");
    EXPECT_EQ(w.menu->jumpHeightText->text, "14");
}

// Both limits belong to the outer classes: exactly 6 is still "Slow" and exactly 9 is already
// "Fast".
TEST(CharacterSelectionMenu, MoveSpeedLabelsSplitAtSixAndNine) {
    EXPECT_EQ(MoveSpeedLabel(6), "Slow");
    EXPECT_EQ(MoveSpeedLabel(6.01f), "Medium");
    EXPECT_EQ(MoveSpeedLabel(8.99f), "Medium");
    EXPECT_EQ(MoveSpeedLabel(9), "Fast");
}

// The canvas and the home panel must switch in opposite directions, so that exactly one of them
// shows after each call.
TEST(CharacterSelectionMenu, OpeningHidesTheHomePanelAndClosingBringsItBack) {
    CharacterMenuWorld w;
    GameObject* home = w.menu->m_homePanel.Get();
    ASSERT_NE(home, nullptr);
    w.menu->OpenMenu();
    EXPECT_TRUE(w.menu->selectionCanvas->enabled());
    EXPECT_FALSE(home->activeSelf());
    w.menu->CloseMenu();
    EXPECT_FALSE(w.menu->selectionCanvas->enabled());
    EXPECT_TRUE(home->activeSelf());
}
