// Pools of template copies: a copy given back is switched off and taken again
// (enabled, not created, again) where the next Take puts it; only copies the
// pool made go back to it; a scene load starts the pools afresh.

#include "engine/core/object_pool.hpp"

#include <gmock/gmock.h>

#include "headless_world.hpp"
#include "probe.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::Probe;

class ObjectPoolTest : public HeadlessWorld {
  protected:
    ObjectPoolTest() {
        source_ = World().CreateTemplate("Puff");
        source_->Root().AddComponent<Probe>("puff");
        source_->CreateObject("Spark", &source_->Root());
    }
    ObjectPools& Pools() { return ObjectPools::Of(World()); }

    std::shared_ptr<ObjectTemplate> source_;
};

TEST_F(ObjectPoolTest, AGivenCopyIsTakenAgainWhereTheNextTakePutsIt) {
    Object* first = Pools().Take(source_, {1, 0, 0}, kIdentity);
    Object* second = Pools().Take(source_, {2, 0, 0}, kIdentity);
    EXPECT_NE(first, second);
    EXPECT_THAT(Journal(),
                ElementsAre("puff:created", "puff:enabled", "puff:created", "puff:enabled"));
    Journal().clear();

    EXPECT_TRUE(Pools().Give(*first));
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FALSE(Pools().Give(*first));  // kept once, however often it is given
    EXPECT_EQ(Pools().FreeCount(*source_), 1u);
    Quat turned = FromEuler({0, 90, 0});
    Object* again = Pools().Take(source_, {5, 6, 7}, turned);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->ActiveInHierarchy());
    EXPECT_EQ(again->transform.Position(), Vec3(5, 6, 7));
    EXPECT_EQ(again->FindChild("Spark")->transform.Position(), Vec3(5, 6, 7));
    EXPECT_FLOAT_EQ(glm::dot(again->transform.Rotation(), turned), 1.0f);
    EXPECT_THAT(Journal(), ElementsAre("puff:disabled", "puff:enabled"));
    EXPECT_EQ(Pools().FreeCount(*source_), 0u);
}

// Past its cap a capped pool takes the copy it took longest ago, switched off
// and on again at the new place; a copy given back is taken before any live one.
TEST_F(ObjectPoolTest, ACappedPoolTakesItsOldestCopyAgainPastItsCap) {
    Object* a = Pools().TakeCapped(source_, {1, 0, 0}, kIdentity, 3);
    Object* b = Pools().TakeCapped(source_, {2, 0, 0}, kIdentity, 3);
    Object* c = Pools().TakeCapped(source_, {3, 0, 0}, kIdentity, 3);
    Journal().clear();
    EXPECT_EQ(Pools().TakeCapped(source_, {4, 0, 0}, kIdentity, 3), a);
    EXPECT_EQ(a->transform.Position(), Vec3(4, 0, 0));
    EXPECT_THAT(Journal(), ElementsAre("puff:disabled", "puff:enabled"));
    EXPECT_EQ(Pools().TakeCapped(source_, {5, 0, 0}, kIdentity, 3), b);
    // c is now the oldest; given back, it is the next one taken, and b stays.
    EXPECT_TRUE(Pools().Give(*c));
    EXPECT_EQ(Pools().TakeCapped(source_, {6, 0, 0}, kIdentity, 3), c);
    EXPECT_EQ(Pools().TakeCapped(source_, {7, 0, 0}, kIdentity, 3), a);
    EXPECT_EQ(b->transform.Position(), Vec3(5, 0, 0));
    // A copy destroyed while on no longer counts.
    World().Destroy(b);
    Step();
    Object* fresh = Pools().TakeCapped(source_, {8, 0, 0}, kIdentity, 3);
    EXPECT_NE(fresh, c);
    EXPECT_NE(fresh, a);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
}

TEST_F(ObjectPoolTest, OnlyItsOwnLiveCopiesGoBack) {
    Object* stranger = World().Instantiate(*source_, {0, 0, 0}, kIdentity);
    EXPECT_FALSE(Pools().Give(*stranger));
    EXPECT_TRUE(stranger->ActiveSelf());

    // A copy destroyed while kept is passed over: the next Take makes a new one.
    Object* kept = Pools().Take(source_, {0, 0, 0}, kIdentity);
    Pools().Give(*kept);
    World().Destroy(kept);
    Step();
    Object* fresh = Pools().Take(source_, {0, 0, 0}, kIdentity);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    EXPECT_EQ(Pools().FreeCount(*source_), 0u);
}

TEST_F(ObjectPoolTest, ASceneLoadStartsThePoolsAfresh) {
    Pools().Give(*Pools().Take(source_, {0, 0, 0}, kIdentity));
    ASSERT_EQ(Pools().FreeCount(*source_), 1u);
    World().SetBuildList({{"next", "", [](Scene&, std::vector<std::string>&) { return true; }}});
    ASSERT_TRUE(World().LoadSceneNow(0));
    EXPECT_EQ(Pools().FreeCount(*source_), 0u);
    EXPECT_NE(Pools().Take(source_, {0, 0, 0}, kIdentity), nullptr);
}

}  // namespace
}  // namespace engine
