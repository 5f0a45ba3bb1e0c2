// Trigger pairs answer from overlap alone and keep their answer while neither
// side changes: every kind of change must still end (or begin) an overlap, and
// no change must keep it, however long.

#include <gmock/gmock.h>

#include <functional>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Lines;
using physics_testing::Log;
using physics_testing::PhysicsTest;
using testing::ElementsAre;
using testing::IsEmpty;

// A static trigger "Zone" at the origin and "Thing", whose collider overlaps it
// at the start; `change` then takes it out of the zone one way or another.
struct ChangeCase {
    const char* name;
    bool thing_is_trigger;  // Thing is a trigger on a body, the zone is solid then
    bool dynamic;           // Thing's body is dynamic (else kinematic)
    bool sleep_first;       // a dynamic Thing is put to sleep inside first
    std::function<void(Object& zone, Object& thing)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class TriggerChangeTest : public PhysicsTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(TriggerChangeTest, AnyChangeOfEitherSideEndsTheOverlap) {
    const ChangeCase& c = GetParam();
    UseFrameSeconds(0.02);
    Physics().SetGravity(Vec3(0.0f));
    Object* zone = Box("Zone", {0, 0, 0}, Vec3(2.0f));
    zone->GetComponent<BoxCollider>()->IsTrigger = !c.thing_is_trigger;
    Listen(zone);
    Object* thing = Make("Thing");
    thing->transform.SetPosition({0.5f, 0, 0});
    Object* part = Box("Part", {0.5f, 0, 0}, Vec3(0.4f));
    part->SetParent(thing);
    part->GetComponent<BoxCollider>()->IsTrigger = c.thing_is_trigger;
    // A second shape keeps the body's shapes compound, so that moving one of
    // them moves a child shape within the body.
    Box("Far Part", {0.5f, 30, 0}, Vec3(0.4f))->SetParent(thing);
    RigidBody* body = c.dynamic ? Dynamic(thing, false) : Kinematic(thing);
    Listen(thing);
    Steps(3);
    if (c.sleep_first) {
        body->Sleep();
        Steps(2);
        ASSERT_TRUE(body->IsSleeping());
    }
    EXPECT_THAT(Lines(), ElementsAre("Zone:enter:Part", "Thing:enter:Zone"));
    Log().clear();
    c.change(*zone, *thing);
    Steps(3);
    EXPECT_THAT(Lines(), ElementsAre("Zone:exit:Part", "Thing:exit:Zone"));
}

Object& PartOf(Object& thing) {
    return *thing.FindChild("Part");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TriggerChangeTest,
    testing::Values(ChangeCase{"TheZoneMovesAway", false, false, false,
                               [](Object& zone, Object&) {
                                   zone.transform.SetPosition({0, 10, 0});
                               }},
                    ChangeCase{"AKinematicBodyMovesAway", false, false, false,
                               [](Object&, Object& thing) {
                                   thing.transform.SetPosition({0, -10, 0});
                               }},
                    ChangeCase{"ADynamicBodyFliesAway", false, true, false,
                               [](Object&, Object& thing) {
                                   thing.GetComponent<RigidBody>()->SetVelocity({0, 200, 0});
                               }},
                    ChangeCase{"ASleepingBodyIsTeleportedAway", false, true, true,
                               [](Object&, Object& thing) {
                                   thing.transform.SetPosition({0, -10, 0});
                               }},
                    ChangeCase{"ItsShapeMovesWithinTheBody", false, false, false,
                               [](Object&, Object& thing) {
                                   PartOf(thing).transform.SetLocalPosition({0, -10, 0});
                               }},
                    ChangeCase{"ASleepingBodysShapeIsRebuiltElsewhere", false, true, true,
                               [](Object&, Object& thing) {
                                   BoxCollider* box = PartOf(thing).GetComponent<BoxCollider>();
                                   box->Center = {4, 0, 0};
                               }},
                    ChangeCase{"TheZoneShrinks", false, false, false,
                               [](Object& zone, Object&) {
                                   zone.GetComponent<BoxCollider>()->Size = Vec3(0.2f);
                               }},
                    ChangeCase{"ATriggerOnABodyLeavesASolidZone", true, false, false,
                               [](Object&, Object& thing) {
                                   thing.transform.SetPosition({0, -10, 0});
                               }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Nothing moves for a long time: the overlap stays without a word, and a body
// asleep inside a zone stays inside it.
TEST_F(PhysicsTest, AnOverlapThatNothingChangesLastsWithoutFurtherEvents) {
    UseFrameSeconds(0.02);
    Physics().SetGravity(Vec3(0.0f));
    Object* zone = Box("Zone", {0, 0, 0}, Vec3(2.0f));
    zone->GetComponent<BoxCollider>()->IsTrigger = true;
    Listen(zone);
    Kinematic(Box("Still", {0.5f, 0, 0}, Vec3(0.4f)));
    RigidBody* sleeper = Dynamic(Box("Sleeper", {-0.5f, 0, 0}, Vec3(0.4f)), false);
    Steps(3);
    EXPECT_THAT(Lines(), ElementsAre("Zone:enter:Still", "Zone:enter:Sleeper"));
    Log().clear();
    sleeper->Sleep();
    Steps(200);
    EXPECT_TRUE(sleeper->IsSleeping());
    EXPECT_THAT(Lines(), IsEmpty());
}

}  // namespace
}  // namespace engine
