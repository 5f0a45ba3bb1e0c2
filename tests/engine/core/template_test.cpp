// Copies of object templates: what is copied, how references are remapped,
// where the copy is placed and when its hooks run.

#include <gmock/gmock.h>

#include "headless_world.hpp"
#include "probe.hpp"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Journal;
using testing_support::Probe;

// Holds the kinds of reference a copy has to remap: one object, one component and a list of
// objects.
class Linked : public Component {
  public:
    float Speed = 1.0f;
    Ref<Object> Target;
    Ref<Linked> Partner;
    std::vector<Ref<Object>> Points;
    int working_state = 0;  // not part of the data, copied as is
};

class TemplateTest : public HeadlessWorld {};

TEST_F(TemplateTest, CopiesRemapReferencesInsideTheTemplateAndKeepOutsideOnes) {
    Object* outside = Make("Outside");
    auto tmpl = World().CreateTemplate("Enemy");
    // Builds the chain root, Muzzle, Tip, with one component at the top and one at the bottom, so
    // that references cross levels in both directions.
    Object& root = tmpl->Root();
    Object* muzzle = tmpl->CreateObject("Muzzle", &root);
    Object* tip = tmpl->CreateObject("Tip", muzzle);
    auto* head = root.AddComponent<Linked>();
    auto* tail = tip->AddComponent<Linked>();
    head->Speed = 4.5f;
    head->Target = muzzle;
    // With the link back from the tail this forms a cycle, so no copying order has both targets
    // ready; the references can only be settled once both copies exist.
    head->Partner = tail;  // points at a component copied after this one
    // Mixes inside and outside targets, so each entry has to be decided by itself and keep its
    // place in the list.
    head->Points = {Ref<Object>(tip), Ref<Object>(outside), Ref<Object>(&root)};
    tail->Partner = head;
    tail->Target = outside;

    Object* copy = World().Instantiate(*tmpl, Vec3{1, 2, 3}, FromEuler({0, 90, 0}));
    auto* head_copy = copy->GetComponent<Linked>();
    Object* muzzle_copy = copy->FindChild("Muzzle");
    Object* tip_copy = copy->FindChild("Muzzle/Tip");
    ASSERT_NE(head_copy, nullptr);
    ASSERT_NE(tip_copy, nullptr);
    auto* tail_copy = tip_copy->GetComponent<Linked>();

    EXPECT_EQ(head_copy->Speed, 4.5f);
    EXPECT_EQ(head_copy->Target.Get(), muzzle_copy);
    EXPECT_EQ(head_copy->Partner.Get(), tail_copy);
    EXPECT_THAT(head_copy->Points,
                ElementsAre(Ref<Object>(tip_copy), Ref<Object>(outside), Ref<Object>(copy)));
    EXPECT_EQ(tail_copy->Partner.Get(), head_copy);
    EXPECT_EQ(tail_copy->Target.Get(), outside);
    // The template itself is untouched.
    EXPECT_EQ(head->Target.Get(), muzzle);
    EXPECT_EQ(head->Partner.Get(), tail);
}

TEST_F(TemplateTest, CopyPlacementAtAPoseOrUnderAParentWithLocalPlacement) {
    auto tmpl = World().CreateTemplate("Marker");
    // The offset and the scale differ from the defaults, so the checks below can tell which parts
    // of the root's placement a copy keeps.
    tmpl->Root().transform.SetLocalPlacement({0, 0, 2}, FromEuler({0, 0, 0}), {3, 3, 3});

    // A pose replaces the root's position and rotation but not its scale: the offset of 2 is gone
    // and the scale of 3 stays.
    Object* posed = World().Instantiate(*tmpl, Vec3{5, 0, 0}, FromEuler({0, 90, 0}));
    EXPECT_NEAR(glm::distance(posed->transform.Position(), Vec3(5, 0, 0)), 0.0f, 1e-5f);
    // A turn of 90 degrees about y takes forward from +z to +x.
    EXPECT_NEAR(glm::distance(posed->transform.Forward(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(posed->transform.LocalScale(), Vec3(3, 3, 3));

    Object* parent = Make("Parent");
    parent->transform.SetPosition({10, 0, 0});
    // Without a pose the root's own placement is read as local to the parent: (10, 0, 0) plus (0,
    // 0, 2) gives (10, 0, 2).
    Object* under = World().Instantiate(*tmpl, parent);
    EXPECT_EQ(under->Parent(), parent);
    EXPECT_EQ(under->transform.LocalPosition(), Vec3(0, 0, 2));
    EXPECT_NEAR(glm::distance(under->transform.Position(), Vec3(10, 0, 2)), 0.0f, 1e-5f);
}

TEST_F(TemplateTest, ACopyIsCreatedInsideTheCallAndTheTemplateNeverRunsHooks) {
    auto tmpl = World().CreateTemplate("Thing");
    tmpl->Root().AddComponent<Probe>("root");
    Object* inactive = tmpl->CreateObject("Off", &tmpl->Root());
    // Switched off before the probe is added, and the copy takes over that state.
    inactive->SetActive(false);
    inactive->AddComponent<Probe>("off");
    Step(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(World().FindFirst<Probe>(), nullptr);  // templates are not in any scene

    Object* copy = World().Instantiate(*tmpl);
    // The probe on the inactive child has not even been created yet; that hook waits until the
    // object is first switched on, below.
    EXPECT_THAT(Journal(), ElementsAre("root:created", "root:enabled"));
    EXPECT_FALSE(copy->FindChild("Off")->ActiveSelf());
    copy->FindChild("Off")->SetActive(true);
    EXPECT_THAT(Journal(),
                ElementsAre("root:created", "root:enabled", "off:created", "off:enabled"));
}

TEST_F(TemplateTest, CopiesOfLiveObjectsAndDestroyingCopies) {
    Object* original = Make("Original");
    auto* linked = original->AddComponent<Linked>();
    // A live object copied directly acts as its own template, so a reference to itself must become
    // a reference to the copy.
    linked->Target = original;
    linked->working_state = 3;
    Object* copy = World().Instantiate(*original);
    EXPECT_EQ(copy->GetComponent<Linked>()->Target.Get(), copy);
    EXPECT_EQ(copy->GetComponent<Linked>()->working_state, 3);
    // The original and its copy are both roots of the active scene; after the destroy and a Step
    // only the original is left.
    EXPECT_EQ(World().ActiveScene().RootCount(), 2u);
    World().Destroy(copy);
    Step();
    EXPECT_EQ(World().ActiveScene().RootCount(), 1u);
}

}  // namespace
}  // namespace engine
