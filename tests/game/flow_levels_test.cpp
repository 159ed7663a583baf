/*
 * Tests two ways of choosing a level on a temporary build list of empty scenes: a list panel built
 * from the LEVEL_REACHED preference, and the older levels, whose status is an int stored under
 * each level's name. Progress lives in the world's preferences, so a test stores it first, then
 * brings up a component and looks at what it made. The Make helpers add the component to an
 * inactive object, fill in its fields, activate it and run a frame, because a component that
 * started earlier would work from empty fields. Scene changes show only after further frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/ObjectPool.h"
#include "engine/store/Prefab.h"
#include "engine/store/Preferences.h"
#include "engine/store/Resources.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Level/LevelLoadItem.h"
#include "game/Level/LevelLoader.h"
#include "game/Level/LevelManager.h"
#include "game/Level/LevelsLoadUI.h"
#include "game/Manager/HUDManager.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "tests/support/TempAssets.h"

using namespace engine;
using namespace game;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A build list of empty scenes: the menu, the play scene and the older level scenes.
struct LevelAssets : testing_support::TempAssets {
    // The order is the build order that later tests rely on: Level2 is followed by Level3, and
    // Level3 by LevelTest.
    LevelAssets() : TempAssets({"Menu", "PlayScene", "Level1", "Level2", "Level3", "LevelTest"}) {}
};

struct LevelsWorld {
    // The order of these members matters: the world takes its services from the assets and the
    // scene manager takes the world, and they are destroyed in reverse.
    LevelAssets assets;
    World world{assets.services()};
    SceneManager scenes{world};

    LevelsWorld() {
        // The log outlives each world, so it is emptied here for the tests that count or search
        // its lines. Preferences and pool are emptied so that nothing stored earlier leaks in.
        Log::Clear();
        world.prefs().DeleteAll();
        world.pool().Clear();
    }
    ~LevelsWorld() {
        // The destructor body runs before the members go, so preferences and pool can still be
        // used here.
        world.prefs().DeleteAll();
        world.pool().Clear();
    }

    void Run(double seconds) {
        // The small slack absorbs rounding in the running sum. 0.4 s should be 24 frames; without
        // it, a sum a hair below 0.4 would run a 25th.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) world.Frame(FRAME);
    }
};

// The "@" names point the item's fields at the children Label and Lock. The Button sits on the
// root beside the item, where EntriesOf looks for it.
PrefabHandle EntryTemplate() {
    return Prefab::Parse(R"({ "name": "Entry",
        "components": [{ "type": "Button" },
                       { "type": "LevelLoadItem", "_levelIndexText": "@Label", "_lockGroup": "@Lock" }],
        "children": [{ "name": "Label", "components": [{ "type": "Text" }] }, { "name": "Lock" }] })",
                         "Tests/LevelEntry");
}

// LEVEL_REACHED has to be stored before the call, since the list is built once, when the panel
// starts. Each call makes another panel, and several may share a container.
LevelsLoadUI* MakeList(World& world, Transform* container, const PrefabHandle& entry) {
    GameObject* panel = world.CreateGameObject("Levels");
    panel->SetActive(false);
    auto* list = panel->AddComponent<LevelsLoadUI>();
    list->listLevelContainer = container;
    list->levelItemPrefab = entry;
    panel->SetActive(true);
    world.Frame(FRAME);
    return list;
}

// A copy of what an entry shows, which stays valid after the entry itself is reused by another
// list.
struct Entry {
    std::string name;
    std::string label;
    bool locked;
};

// Besides copying the entries, this checks that the signs of a lock agree: the item's flag, a
// button that can't be used and a visible lock group. A dead reference fails the test and is left
// out, so the result may be shorter than the list.
std::vector<Entry> EntriesOf(const LevelsLoadUI& list) {
    std::vector<Entry> out;
    for (const Ref<LevelLoadItem>& item : list.listLevelItem) {
        EXPECT_TRUE(item);
        if (!item) continue;
        const bool buttonUsable = item->GetComponent<Button>()->interactable;
        EXPECT_EQ(buttonUsable, !item->_levelIsLocked);
        EXPECT_EQ(item->_lockGroup->activeSelf(), item->_levelIsLocked);
        out.push_back({item->gameObject()->name, item->_levelIndexText->text, item->_levelIsLocked});
    }
    return out;
}

// With an empty description gmock builds the failure text from the matcher's name and its
// arguments.
MATCHER_P3(IsEntry, name, label, locked, "") {
    return arg.name == name && arg.label == label && arg.locked == locked;
}

TEST(LevelList, AFreshInstallListsLevelZeroAndALockedLevelOne) {
    // Nothing is stored, which reads as level 0 reached. The list runs one past the level reached,
    // so it holds two entries and the second is locked.
    LevelsWorld w;
    Transform* container = w.world.CreateGameObject("Container")->transform();
    LevelsLoadUI* list = MakeList(w.world, container, EntryTemplate());
    EXPECT_THAT(EntriesOf(*list),
                testing::ElementsAre(IsEntry("Level 0", "0", false), IsEntry("Level 1", "1", true)));
}

// Hand-edited or absurd values never build more than MAX_ENTRIES entries: the list keeps the
// levels up to the one reached, with one warning; a value past the last level index reads as that
// index, with a warning of its own.
TEST(LevelList, AnyStoredValueListsAtMostAThousandLevelsUpToIt) {
    constexpr int INT_TOP = std::numeric_limits<int>::max();
    // The locked entry past the highest level is labelled TOP + 1, so the limit has to stay below
    // the top of int.
    constexpr int TOP = game::PlayerPrefsManager::MAX_LEVEL_INDEX;
    // Reaching level n calls for entries 0 to n + 1. For 5 that is 7 entries; 998 fills the limit
    // of 1000 exactly and drops nothing. For 3000 the last label is 3001 and only the final 1000
    // are kept, so the first is 3001 - 999 = 2002. Values past TOP count as TOP, and -7 counts as
    // 0.
    const struct {
        int reached;
        std::size_t count;
        int first, last;
        bool lastLocked, warned;
    } cases[] = {
        {5, 7, 0, 6, true, false},
        {LevelsLoadUI::MAX_ENTRIES - 2, LevelsLoadUI::MAX_ENTRIES, 0, LevelsLoadUI::MAX_ENTRIES - 1, true,
         false},
        {3000, LevelsLoadUI::MAX_ENTRIES, 2002, 3001, true, true},
        {2000000000, LevelsLoadUI::MAX_ENTRIES, TOP - 998, TOP + 1, true, true},
        {INT_TOP, LevelsLoadUI::MAX_ENTRIES, TOP - 998, TOP + 1, true, true},
        {-7, 2, 0, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        // A new world for each case also clears the log, so the counts below belong to this case
        // alone.
        LevelsWorld w;
        w.world.prefs().SetInt("LEVEL_REACHED", c.reached);
        Transform* container = w.world.CreateGameObject("Container")->transform();
        LevelsLoadUI* list = MakeList(w.world, container, EntryTemplate());
        const std::vector<Entry> entries = EntriesOf(*list);
        // This has to stop the case on a mismatch, because the lines below read the first, the
        // last and the last but one entry.
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_EQ(entries.front().label, std::to_string(c.first));
        EXPECT_EQ(entries.back().label, std::to_string(c.last));
        EXPECT_EQ(entries.back().locked, c.lastLocked);
        EXPECT_FALSE(entries[entries.size() - 2].locked) << "only the one past the level reached is locked";
        EXPECT_EQ(Log::Count("Level list: \"LEVEL_REACHED\" is"), c.warned ? 1u : 0u);
        // This warning is separate from the one about a shortened list: -7 brings only this one,
        // 3000 only the other, and 2000000000 both.
        EXPECT_EQ(Log::Count("\"LEVEL_REACHED\" holds"), c.reached < 0 || c.reached > TOP ? 1u : 0u);
    }
}

TEST(LevelList, EntriesComeFromThePoolAndGoBackToIt) {
    LevelsWorld w;
    Transform* container = w.world.CreateGameObject("Container")->transform();
    const PrefabHandle entry = EntryTemplate();
    w.world.prefs().SetInt("LEVEL_REACHED", 3);
    LevelsLoadUI* first = MakeList(w.world, container, entry);
    EXPECT_THAT(EntriesOf(*first),
                testing::ElementsAre(IsEntry("Level 0", "0", false), IsEntry("Level 1", "1", false),
                                     IsEntry("Level 2", "2", false), IsEntry("Level 3", "3", false),
                                     IsEntry("Level 4", "4", true)));
    EXPECT_EQ(w.world.pool().InstanceCount(entry), 5u);

    // The list is rebuilt only when a panel starts; the next one takes the same instances.
    w.world.prefs().SetInt("LEVEL_REACHED", 1);
    EXPECT_EQ(first->listLevelItem.size(), 5u);
    // Level 1 reached needs three entries, so of the five instances three are in use and two are
    // free, and none is created. The first list's references now lead to entries relabelled for
    // the second, so it is not read again.
    LevelsLoadUI* second = MakeList(w.world, container, entry);
    EXPECT_THAT(EntriesOf(*second),
                testing::ElementsAre(IsEntry("Level 0", "0", false), IsEntry("Level 1", "1", false),
                                     IsEntry("Level 2", "2", true)));
    EXPECT_EQ(w.world.pool().InstanceCount(entry), 5u);
    EXPECT_EQ(w.world.pool().FreeCount(entry), 2u);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < container->gameObject()->childCount(); ++i) {
        const GameObject* child = container->gameObject()->child(i);
        // Entries given back may still hang under the container, switched off, so only the active
        // children count as shown.
        if (child->activeSelf()) shown.push_back(child->name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Level 0", "Level 1", "Level 2"}))
        << "reused entries keep the order";
}

TEST(LevelList, ATapPlaysThatLevelBehindTheCurtain) {
    LevelsWorld w;
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    w.world.CreateGameObject("HUDManager")->AddComponent<HUDManager>();
    Transform* container = w.world.CreateGameObject("Container")->transform();
    w.world.prefs().SetInt("LEVEL_REACHED", 2);
    LevelsLoadUI* list = MakeList(w.world, container, EntryTemplate());
    // Level 1 is open because level 2 has been reached. The tap stores the selection at once,
    // while the scene changes later.
    list->listLevelItem[1]->OnClick();
    EXPECT_EQ(w.world.prefs().GetInt("LEVEL_SELECTED"), 1);
    // After 24 frames the menu is still active and after 36 the play scene is, so the switch has
    // to fall in between.
    w.Run(0.4);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu");
    w.Run(0.2);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "PlayScene");
}

// Starting the manager already writes preferences: it unlocks the first level of a list that isn't
// empty. Store the statuses a test needs with that in mind.
LevelManager* MakeManager(World& world, std::vector<LevelName> levels) {
    GameObject* holder = world.CreateGameObject("LevelManager");
    holder->SetActive(false);
    auto* manager = holder->AddComponent<LevelManager>();
    manager->Levels = std::move(levels);
    holder->SetActive(true);
    world.Frame(FRAME);
    return manager;
}

// Reads the preferences directly for all three levels, whatever list a manager holds, so it also
// shows writes to levels outside that list.
std::vector<LevelStatus> Statuses(World& world) {
    return {LevelManager::GetLevelStatus(world.prefs(), LevelName::Level1),
            LevelManager::GetLevelStatus(world.prefs(), LevelName::Level2),
            LevelManager::GetLevelStatus(world.prefs(), LevelName::Level3)};
}

using S = LevelStatus;

TEST(OlderLevels, StartUnlocksTheFirstLevelAndResetLocksTheRest) {
    LevelsWorld w;
    LevelManager* manager = MakeManager(w.world, {LevelName::Level1, LevelName::Level2, LevelName::Level3});
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Unlocked, S::Locked, S::Locked}));
    EXPECT_EQ(w.world.prefs().GetInt("Level1"), 1) << "stored as an int under the level's name";

    manager->UnlockAllLevels();
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Unlocked, S::Unlocked, S::Unlocked}));
    // Level1 is set to Completed so that the reset has to bring it back to Unlocked, not merely
    // leave it alone.
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, S::Completed);
    manager->ResetLevelProgress();
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Unlocked, S::Locked, S::Locked}));
}

TEST(OlderLevels, AnEmptyListChangesNothing) {
    LevelsWorld w;
    // The two statuses differ and Level3 is left unstored, reading as Locked, so a stray unlock,
    // reset or completion would show up in the final comparison.
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, S::Completed);
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level2, S::Unlocked);
    LevelManager* manager = MakeManager(w.world, {});
    manager->ResetLevelProgress();
    manager->UnlockAllLevels();
    manager->MarkLevelComplete();
    EXPECT_EQ(manager->GetLatestUnlockedLevelNo(), 0);
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Completed, S::Unlocked, S::Locked}));
}

TEST(OlderLevels, LatestUnlockedCountsOnlyUnlockedEntries) {
    struct Case {
        std::vector<S> statuses;
        int latest;
    };
    // The result is the zero-based position of the last Unlocked entry, not a count: Unlocked,
    // Unlocked, Completed gives 1, not 2. Completed entries are passed over, and 0 is also the
    // answer when no entry is Unlocked.
    const Case cases[] = {{{S::Locked, S::Locked, S::Locked}, 0},
                          {{S::Completed, S::Unlocked, S::Locked}, 1},
                          {{S::Unlocked, S::Unlocked, S::Completed}, 1},
                          {{S::Completed, S::Completed, S::Completed}, 0}};
    LevelsWorld w;
    LevelManager* manager = MakeManager(w.world, {LevelName::Level1, LevelName::Level2, LevelName::Level3});
    for (const Case& c : cases) {
        LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, c.statuses[0]);
        LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level2, c.statuses[1]);
        LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level3, c.statuses[2]);
        EXPECT_EQ(manager->GetLatestUnlockedLevelNo(), c.latest);
    }
}

TEST(OlderLevels, CompletingTheActiveLevelUnlocksTheNextAndLoadsGoOnInBuildOrder) {
    LevelsWorld w;
    // The scene is loaded first because MarkLevelComplete works on the level whose scene is
    // active.
    ASSERT_TRUE(w.scenes.LoadSceneNow("Level2"));
    LevelManager* manager = MakeManager(w.world, {LevelName::Level1, LevelName::Level2, LevelName::Level3});
    manager->MarkLevelComplete();
    // Level1 is Unlocked by the manager's start, Level2 by name of the active scene becomes
    // Completed, and Level3 opens as the next in the list.
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Unlocked, S::Completed, S::Unlocked}));

    manager->GoToNextLevel();
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Level3");
    // A new manager is made for the new scene, and the pointer from before the load is not used
    // again. Its start leaves Level2 Completed.
    manager = MakeManager(w.world, {LevelName::Level1, LevelName::Level2, LevelName::Level3});
    manager->MarkLevelComplete();
    EXPECT_EQ(Statuses(w.world), (std::vector<S>{S::Unlocked, S::Completed, S::Completed}))
        << "the last level has no next";

    // Level1 is the only level still Unlocked, yet the load goes on from the active Level3 to the
    // scene after it in the build list.
    manager->GoToLatestUnlockedLevel();
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "LevelTest");
}

// The button's field is left unset on purpose, so the loader has to find the Button on its own
// object. The level's status should be stored before the call, since the button is set up from it
// at the start.
LevelLoader* MakeLoader(World& world, LevelName level) {
    GameObject* holder = world.CreateGameObject("Level Button");
    holder->SetActive(false);
    holder->AddComponent<Button>();
    auto* loader = holder->AddComponent<LevelLoader>();
    loader->levelName = level;
    holder->SetActive(true);
    world.Frame(FRAME);
    return loader;
}

TEST(OlderLevels, ALevelButtonLoadsItsSceneUnlessTheLevelIsLocked) {
    LevelsWorld w;
    ASSERT_TRUE(w.scenes.LoadSceneNow("Menu"));
    // No manager runs in this test, so nothing has been stored and Level2 reads as Locked.
    LevelLoader* locked = MakeLoader(w.world, LevelName::Level2);
    EXPECT_FALSE(locked->levelBtn->interactable);
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, S::Unlocked);
    LevelLoader* open = MakeLoader(w.world, LevelName::Level1);
    EXPECT_TRUE(open->levelBtn->interactable) << "the button on the same object is taken when none is set";

    // Locked after the button was set up: the tap only says so.
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, S::Locked);
    // The button can still be pressed, since a changed status reaches it only through
    // RefreshLevelStatus. The press therefore has to check the stored status again.
    open->levelBtn->Press();
    w.world.Frame(FRAME);
    EXPECT_TRUE(Log::Contains("Can't play this level till you unlock it!"));
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Menu");
    open->RefreshLevelStatus();
    EXPECT_FALSE(open->levelBtn->interactable);

    // A completed level can be played again, so Completed opens the button just as Unlocked does.
    LevelManager::SetLevelStatus(w.world.prefs(), LevelName::Level1, S::Completed);
    open->RefreshLevelStatus();
    open->levelBtn->Press();
    w.world.Frame(FRAME);
    EXPECT_EQ(w.scenes.GetActiveScene().name, "Level1");
}

}  // namespace
