/*
 * Checks that world positions, rotations and scales follow changes made higher up in the tree, and
 * that repeated turns add up. The first test builds a fresh tree for each case, reads all world
 * poses once, makes one change and compares the leaf with values worked out by hand. The second
 * turns two objects in alternation. Positions and directions are compared with a small tolerance,
 * since they come out of float trigonometry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Each component has to be within the tolerance by itself.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

float ZDegrees(const Transform& t) {
    return t.eulerAngles().z;
}

// A grandchild under a child under a root, each read once so its world pose is kept, then one
// change somewhere above it: every world value read afterwards must follow the change.
struct Hierarchy {
    World world;
    // A parent has to be declared before its children, as their initialisers use it.
    Transform* root = world.CreateGameObject("Root")->transform();
    Transform* other = world.CreateGameObject("Other")->transform();
    Transform* child = world.CreateGameObject("Child", root)->transform();
    Transform* leaf = world.CreateGameObject("Leaf", child)->transform();

    // Leaves the child at 2 * (cos 30, sin 30) and the leaf a further 2 * (cos 45, sin 45) from
    // there, because the root's scale of 2 stretches both offsets. The other root is turned and
    // scaled differently, so moving under it changes every part of the pose.
    Hierarchy() {
        root->SetLocalEulerAngles({0, 0, 30});
        root->SetLocalScale({2, 2, 1});
        child->SetLocalPosition({1, 0, 0});
        child->SetLocalEulerAngles({0, 0, 15});
        leaf->SetLocalPosition({1, 0, 0});
        other->SetLocalPosition({10, 0, 0});
        other->SetLocalEulerAngles({0, 0, 90});
        other->SetLocalScale({3, 3, 1});
        ReadAll();
    }
    void ReadAll() {
        for (Transform* t : {root, other, child, leaf}) {
            (void)t->position();
            (void)t->rotation();
            (void)t->lossyScale();
        }
    }
};

TEST(TransformTest, KeptWorldPoseFollowsEveryChangeAbove) {
    struct Case {
        std::string change;
        std::function<void(Hierarchy&)> apply;
        float leafDegrees;
        glm::vec3 leafScale;
        glm::vec3 leafPosition;
    };
    // Both the sine and the cosine of 45 degrees.
    const float c45 = 0.70710678f;
    // The leaf's position is the child's plus one unit along the child's x axis, both scaled. With
    // the root at 75 degrees the child sits at 2 * (0.259, 0.966) and points to 90, so the leaf
    // adds (0, 2). Under the other object the child sits at (10, 3) and points to 90 + 15 = 105,
    // which adds 3 * (-0.259, 0.966).
    const Case cases[] = {
        {"root turned",
         [](Hierarchy& h) {
             h.root->SetLocalEulerAngles({0, 0, 75});
         },
         90,
         {2, 2, 1},
         {2 * 0.25881904f, 2 * 0.96592583f + 2, 0}},
        {"root scaled",
         [](Hierarchy& h) {
             h.root->SetLocalScale({1, 1, 1});
         },
         45,
         {1, 1, 1},
         {0.86602540f + c45, 0.5f + c45, 0}},
        {"child turned by Rotate",
         [](Hierarchy& h) {
             // Adds to the 15 degrees already there: 30 + 15 + 15 = 60 for the leaf. The child
             // itself stays where it was, since it turns about its own origin.
             h.child->Rotate({0, 0, 15});
         },
         60,
         {2, 2, 1},
         {2 * 0.86602540f + 2 * 0.5f, 2 * 0.5f + 2 * 0.86602540f, 0}},
        {"child moved under other, local pose kept",
         [](Hierarchy& h) { h.child->SetParent(h.other, false); },
         105,
         {3, 3, 1},
         {10 - 3 * 0.25881904f, 3 + 3 * 0.96592583f, 0}},
        {"child moved to the top, world pose kept",
         [](Hierarchy& h) { h.child->SetParent(nullptr, true); },
         45,
         {2, 2, 1},
         {2 * 0.86602540f + 2 * c45, 2 * 0.5f + 2 * c45, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new tree for each case, so that changes do not pile up.
        Hierarchy h;
        c.apply(h);
        EXPECT_NEAR(ZDegrees(*h.leaf), c.leafDegrees, 1e-3f);
        EXPECT_TRUE(Near(h.leaf->lossyScale(), c.leafScale)) << h.leaf->lossyScale().x;
        EXPECT_TRUE(Near(h.leaf->position(), c.leafPosition))
            << h.leaf->position().x << ", " << h.leaf->position().y;
        // Nothing read twice differs from a fresh walk up the tree.
        glm::quat walked = h.leaf->localRotation();
        // A parent's rotation goes on the left because it is applied after the child's. The dot
        // product of two unit quaternions is 1 when they are the same.
        for (Transform* p = h.leaf->parent(); p; p = p->parent()) walked = p->localRotation() * walked;
        EXPECT_NEAR(glm::dot(walked, h.leaf->rotation()), 1.0f, 1e-5f);
    }
}

TEST(TransformTest, TurnsByStepsAlternatingBetweenObjectsAddUpForEach) {
    // Consecutive turns by equal and by different steps, as saws of two speeds make them.
    World world;
    Transform* slow = world.CreateGameObject("Slow")->transform();
    Transform* fast = world.CreateGameObject("Fast")->transform();
    // Mixes a change of object and step with a repeat of both, so a result kept from the call
    // before and used for the wrong one would spoil the sums: 6 * 5 = 30 and 6 * 24 = 144.
    for (int i = 0; i < 6; ++i) {
        slow->Rotate({0, 0, 5});
        fast->Rotate({0, 0, 12});
        fast->Rotate({0, 0, 12});
    }
    EXPECT_NEAR(ZDegrees(*slow), 30, 1e-3f);
    EXPECT_NEAR(ZDegrees(*fast), 144, 1e-3f);
    // Minus zero equals zero in a comparison but has other bits; turning by it must change
    // nothing.
    fast->Rotate({0, 0, -0.0f});
    EXPECT_NEAR(ZDegrees(*fast), 144, 1e-3f);
    // Half a turn about x takes the up direction from +y to -y.
    slow->SetLocalEulerAngles({180, 0, 0});
    EXPECT_TRUE(Near(slow->up(), {0, -1, 0})) << "upside down";
}

}  // namespace
