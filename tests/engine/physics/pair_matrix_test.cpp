// Which pairs of colliders report contact entries and trigger entries and exits:
// every combination of dynamic, kinematic and static bodies, solid or trigger,
// and two triggers again with one of them on a trigger layer.

#include <gmock/gmock.h>

#include "physics_test_support.hpp"

namespace engine {
namespace {

using physics_testing::Lines;
using physics_testing::PhysicsTest;
using testing::ElementsAreArray;

// A kind joins two choices: how the object moves and whether its collider is a trigger. The
// predicates below take them apart again, so a new kind has to be added to them, to Name and to
// the list in AllPairs.
enum class Kind { Dynamic, Kinematic, Static, DynamicTrigger, KinematicTrigger, StaticTrigger };

bool IsTrigger(Kind kind) {
    return kind == Kind::DynamicTrigger || kind == Kind::KinematicTrigger ||
           kind == Kind::StaticTrigger;
}
// Written as a negation, so a new kind counts as having a body unless it is listed here.
bool HasBody(Kind kind) {
    return kind != Kind::Static && kind != Kind::StaticTrigger;
}
bool IsDynamic(Kind kind) {
    return kind == Kind::Dynamic || kind == Kind::DynamicTrigger;
}

const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Dynamic:
            return "Dynamic";
        case Kind::Kinematic:
            return "Kinematic";
        case Kind::Static:
            return "Static";
        case Kind::DynamicTrigger:
            return "DynamicTrigger";
        case Kind::KinematicTrigger:
            return "KinematicTrigger";
        case Kind::StaticTrigger:
            return "StaticTrigger";
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return "?";
}

struct PairCase {
    Kind a;
    Kind b;
    bool b_on_trigger_layer = false;
};

void PrintTo(const PairCase& c, std::ostream* out) {
    *out << Name(c.a) << " with " << Name(c.b)
         << (c.b_on_trigger_layer ? " on a trigger layer" : "");
}

// The suffix is needed because a pair of triggers appears twice with the same kinds and test names
// must be unique: DynamicTrigger_StaticTrigger and DynamicTrigger_StaticTrigger_TriggerLayer.
std::string CaseName(const testing::TestParamInfo<PairCase>& info) {
    return std::string(Name(info.param.a)) + "_" + Name(info.param.b) +
           (info.param.b_on_trigger_layer ? "_TriggerLayer" : "");
}

// Pairs are ordered, since B is the one that gets moved: 6 x 6 = 36 plain cases, then 3 x 3 = 9
// with B on the trigger layer, 45 in all.
std::vector<PairCase> AllPairs() {
    std::vector<Kind> kinds{Kind::Dynamic,        Kind::Kinematic,        Kind::Static,
                            Kind::DynamicTrigger, Kind::KinematicTrigger, Kind::StaticTrigger};
    std::vector<PairCase> cases;
    for (Kind a : kinds)
        for (Kind b : kinds)
            cases.push_back({a, b});
    for (Kind a : kinds)
        for (Kind b : kinds)
            if (IsTrigger(a) && IsTrigger(b)) cases.push_back({a, b, true});
    return cases;
}

constexpr int kTriggerLayer = 9;

class PairMatrixTest : public PhysicsTest, public testing::WithParamInterface<PairCase> {
  protected:
    Object* Build(const char* name, Kind kind, Vec3 position) {
        Object* object = Box(name, position);
        object->GetComponent<BoxCollider>()->IsTrigger = IsTrigger(kind);
        if (HasBody(kind)) {
            RigidBody* body = Dynamic(object, false);
            // Dynamic() only adds a body without gravity, so the kinematic kinds are made from the
            // same call by setting this flag afterwards.
            body->IsKinematic = !IsDynamic(kind);
        }
        Listen(object);
        return object;
    }
};

// B is moved into A (overlapping by a fifth of a box), then far away again.
TEST_P(PairMatrixTest, ReportsEntriesOnlyForPairsThatQualify) {
    const PairCase& pair = GetParam();
    Physics().SetGravity(Vec3(0.0f));
    // The setting is a bit mask, not a layer index, hence the shift.
    Physics().SetTriggerLayers(1u << kTriggerLayer);
    Build("A", pair.a, {0, 0, 0});
    Object* b = Build("B", pair.b, {5, 0, 0});
    if (pair.b_on_trigger_layer) b->SetLayer(kTriggerLayer);
    Steps(3);
    // Unit boxes 5 apart leave a gap of 4, so nothing may be logged yet. The check also makes sure
    // that the lines read below come from the move.
    ASSERT_TRUE(Lines().empty());

    b->transform.SetPosition({0.8f, 0, 0});
    Steps(10);
    bool both_triggers = IsTrigger(pair.a) && IsTrigger(pair.b);
    // A trigger pair needs a body on at least one side, of either sort, and two triggers also need
    // the trigger layer. Static with StaticTrigger therefore reports nothing, while Static with
    // KinematicTrigger does.
    bool trigger_pair = (IsTrigger(pair.a) || IsTrigger(pair.b)) &&
                        (HasBody(pair.a) || HasBody(pair.b)) &&
                        (!both_triggers || pair.b_on_trigger_layer);
    // Solid pairs are stricter: one side must be dynamic, so Kinematic with Static stays silent.
    // This excludes any trigger and trigger_pair requires one, so at most one of the two
    // assignments to expected takes effect.
    bool contact_pair =
        !IsTrigger(pair.a) && !IsTrigger(pair.b) && (IsDynamic(pair.a) || IsDynamic(pair.b));
    std::vector<std::string> expected;
    if (contact_pair) expected = {"A:contact:B", "B:contact:A"};
    if (trigger_pair) expected = {"A:enter:B", "B:enter:A"};
    // The match is exact after ten steps of overlap, so a contact or entry repeated on later steps
    // would fail as well as a missing one.
    EXPECT_THAT(Lines(), ElementsAreArray(expected));

    physics_testing::Log().clear();
    b->transform.SetPosition({-20.0f, 0, 0});
    Steps(3);
    // Solid pairs expect an empty log here: parting must not log anything for them.
    expected.clear();
    if (trigger_pair) expected = {"A:exit:B", "B:exit:A"};
    EXPECT_THAT(Lines(), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(EveryKindAgainstEveryKind, PairMatrixTest, testing::ValuesIn(AllPairs()),
                         CaseName);

class EntryOrderTest : public PhysicsTest {};

// Entries of one step come in the order the colliders joined the simulation,
// whatever their places.
TEST_F(EntryOrderTest, SimultaneousEntriesFollowRegistrationOrder) {
    Physics().SetGravity(Vec3(0.0f));
    // Ten wide, the zone spans x from -5 to 5 and so holds all three places used below.
    Object* zone = Box("Zone", {0, 0, 0}, {10, 1, 1});
    zone->GetComponent<BoxCollider>()->IsTrigger = true;
    Listen(zone);
    std::vector<Object*> visitors;
    for (const char* name : {"First", "Second", "Third"}) {
        // The visitors wait on one spot at y = 10, outside the zone. They may touch one another
        // there, but only the zone has a recorder, so that leaves no lines.
        Object* visitor = Box(name, {0, 10, 0}, Vec3(0.5f));
        Dynamic(visitor, false);
        visitors.push_back(visitor);
    }
    Steps(2);
    // Placed right to left, the reverse of their order.
    visitors[0]->transform.SetPosition({3, 0, 0});
    // Sorted by x the visitors would read Third, Second, First, so an order taken from positions
    // would fail the expectation.
    visitors[1]->transform.SetPosition({0, 0, 0});
    visitors[2]->transform.SetPosition({-3, 0, 0});
    Steps(2);
    EXPECT_THAT(Lines(),
                testing::ElementsAre("Zone:enter:First", "Zone:enter:Second", "Zone:enter:Third"));
}

}  // namespace
}  // namespace engine
