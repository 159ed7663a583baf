/*
 * Checks how the Popups accessors find a canvas layer by its tag in a World and hold on to it. A
 * test builds its own World, makes tagged layers with MakeLayer and compares the pointers an
 * accessor returns before and after the world changes. The order of calls matters: the first
 * successful access fills the cache, so later changes test the cache and earlier ones test the
 * search.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "game/Utilities/Popups.h"

using namespace engine;
using namespace game;

namespace {

GameObject* MakeLayer(World& world, const char* name, const char* tag) {
    GameObject* layer = world.CreateGameObject(name);
    layer->tag = tag;
    return layer;
}

// Replaces the active scene by a fresh one, as a scene load does.
void SwitchScene(World& world, const char* name) {
    Scene* next = world.CreateScene(name, name, 1);
    // Taken before SetActiveScene, after which ActiveScene would give the new scene and the wrong
    // one would be unloaded.
    Scene& old = world.ActiveScene();
    world.SetActiveScene(*next);
    world.UnloadScene(old);
    world.StartScene(*next);
}

TEST(Popups, TheFirstAccessSearchesAndLaterOnesKeepTheFoundLayer) {
    World world;
    GameObject* first = MakeLayer(world, "Popup 4", Popups::TAG_CANVAS_POPUP_4);
    EXPECT_EQ(Popups::CanvasPopup4(world), first);

    // A cached layer is returned as long as it exists, even once a search would find another.
    first->SetActive(false);
    MakeLayer(world, "Popup 4 bis", Popups::TAG_CANVAS_POPUP_4);
    EXPECT_EQ(Popups::CanvasPopup4(world), first);
}

TEST(Popups, ASceneLoadLeadsToTheNewScenesLayer) {
    World world;
    GameObject* old = MakeLayer(world, "Popup 4", Popups::TAG_CANVAS_POPUP_4);
    // Fills the cache with the layer about to go; without it the last check would be a plain first
    // search.
    ASSERT_EQ(Popups::CanvasPopup4(world), old);

    SwitchScene(world, "Next");
    GameObject* next = MakeLayer(world, "Popup 4", Popups::TAG_CANVAS_POPUP_4);
    EXPECT_EQ(Popups::CanvasPopup4(world), next);
}

TEST(Popups, WithoutATaggedLayerTheAnswerIsNullAndTheNextAccessSearchesAgain) {
    World world;
    GameObject* inactive = MakeLayer(world, "Hidden", Popups::TAG_CANVAS_FX);
    inactive->SetActive(false);
    EXPECT_EQ(Popups::CanvasFX(world), nullptr) << "only active objects count";

    GameObject* fx = MakeLayer(world, "FX", Popups::TAG_CANVAS_FX);
    EXPECT_EQ(Popups::CanvasFX(world), fx);
}

TEST(Popups, EachAccessorLooksForItsOwnTag) {
    World world;
    struct Case {
        GameObject* (*accessor)(World&);
        const char* tag;
    };
    // The tags are spelled out rather than taken from the Popups constants, so a change of a tag's
    // text shows up here.
    const Case cases[] = {
        {&Popups::CanvasPage, "Canvas Page"},      {&Popups::CanvasPopup, "Canvas Popup 1"},
        {&Popups::CanvasPopup2, "Canvas Popup 2"}, {&Popups::CanvasPopup3, "Canvas Popup 3"},
        {&Popups::CanvasPopup4, "Canvas Popup 4"}, {&Popups::CanvasPopup5, "Canvas Popup 5"},
        {&Popups::CanvasToast, "Canvas Toast"},    {&Popups::CanvasFX, "Canvas FX"},
    };
    for (const Case& c : cases) {
        // Earlier layers stay in the world, so an accessor with a wrong tag gets another layer or
        // none: CanvasPopup2 is asked while Canvas Page and Canvas Popup 1 exist too.
        GameObject* layer = MakeLayer(world, c.tag, c.tag);
        EXPECT_EQ(c.accessor(world), layer) << c.tag;
    }
}

// A layer found in one world is not the answer in another, nor does it hide the other's own.
TEST(Popups, EachWorldKeepsTheLayersItFound) {
    World a;
    World b;
    GameObject* layerA = MakeLayer(a, "Popup 4", Popups::TAG_CANVAS_POPUP_4);
    ASSERT_EQ(Popups::CanvasPopup4(a), layerA);
    EXPECT_EQ(Popups::CanvasPopup4(b), nullptr);

    GameObject* layerB = MakeLayer(b, "Popup 4", Popups::TAG_CANVAS_POPUP_4);
    EXPECT_EQ(Popups::CanvasPopup4(b), layerB);
    // Asked again after the search in b, so a cache shared by the worlds would give layerB here.
    EXPECT_EQ(Popups::CanvasPopup4(a), layerA);
}

}  // namespace
