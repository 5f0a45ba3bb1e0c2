// Characters: the colliders below one character root never pair with one
// another, whatever their kinds, and still pair with everything outside it.

#include <gmock/gmock.h>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Lines;
using physics_testing::Log;
using physics_testing::PhysicsTest;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class CharacterTest : public PhysicsTest {
  protected:
    // An enemy as the game builds one: limbs that are kinematic bodies with a
    // solid box and a slightly larger trigger, overlapping each other, and a
    // static trigger on a child of the root that covers them all.
    Object* BuildEnemy() {
        Object* root = Make("Enemy");
        for (auto [name, y] : {std::pair{"Torso", 1.0f}, std::pair{"Arm", 1.3f}}) {
            Object* limb = Box(name, {0, y, 0}, {0.4f, 0.5f, 0.3f});
            limb->SetParent(root);
            limb->AddComponent<BoxCollider>()->Size = {0.46f, 0.56f, 0.36f};
            limb->GetComponents<BoxCollider>()[1]->IsTrigger = true;
            Kinematic(limb);
            Listen(limb);
        }
        Object* stats = Box("Stats", {0, 1.1f, 0}, {0.9f, 1.4f, 0.5f});
        stats->SetParent(root);
        stats->GetComponent<BoxCollider>()->IsTrigger = true;
        Listen(stats);
        return root;
    }

    // A kinematic body with a solid box, far from the enemy until moved.
    Object* BuildVisitor() {
        Object* visitor = Box("Visitor", {10, 1, 0}, Vec3(0.3f));
        Kinematic(visitor);
        Listen(visitor);
        return visitor;
    }
};

TEST_F(CharacterTest, NothingPairsWithinACharacterAndEverythingOutsideStillDoes) {
    Physics().SetGravity(Vec3(0.0f));
    Object* enemy = BuildEnemy();
    Object* visitor = BuildVisitor();
    Physics().AddCharacter(*enemy);
    Steps(3);
    EXPECT_THAT(Lines(), IsEmpty());

    visitor->transform.SetPosition({0, 1.15f, 0});  // inside both limbs and the volume
    Steps(2);
    EXPECT_THAT(Lines(), UnorderedElementsAre("Torso:enter:Visitor", "Visitor:enter:Torso",
                                              "Arm:enter:Visitor", "Visitor:enter:Arm",
                                              "Stats:enter:Visitor", "Visitor:enter:Stats"));
}

TEST_F(CharacterTest, WithoutTheCharacterOrOnceItIsRemovedTheLimbsPair) {
    Physics().SetGravity(Vec3(0.0f));
    Object* enemy = BuildEnemy();
    Steps(2);
    std::vector<std::string> apart = Lines();
    EXPECT_THAT(apart, testing::Contains("Arm:enter:Torso"));
    EXPECT_THAT(apart, testing::Contains("Stats:enter:Arm"));

    // Declared later, the character ends the pairs between its parts...
    Physics().AddCharacter(*enemy);
    Steps(2);
    Log().clear();
    Steps(2);
    EXPECT_THAT(Lines(), IsEmpty());
    // ...and removed, lets them form again.
    Physics().RemoveCharacter(*enemy);
    Steps(2);
    EXPECT_THAT(Lines(), testing::UnorderedElementsAreArray(apart));
}

// A limb of one character still pairs with the limbs of another.
TEST_F(CharacterTest, TwoCharactersPairWithEachOther) {
    Physics().SetGravity(Vec3(0.0f));
    Object* first = BuildEnemy();
    Object* second = Make("Other");
    Object* hand = Box("Hand", {0, 1.5f, 0.2f}, Vec3(0.2f));  // in the arm and the volume
    hand->SetParent(second);
    Kinematic(hand);
    Listen(hand);
    Physics().AddCharacter(*first);
    Physics().AddCharacter(*second);
    Steps(2);
    EXPECT_THAT(Lines(), UnorderedElementsAre("Arm:enter:Hand", "Hand:enter:Arm",
                                              "Stats:enter:Hand", "Hand:enter:Stats"));
}

}  // namespace
}  // namespace engine
