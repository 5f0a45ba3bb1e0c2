// References to an interface that component types implement besides Component:
// they find the component through it, read absent once it is destroyed, and are
// remapped into template copies like references to the component itself.

#include <gmock/gmock.h>

#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "headless_world.hpp"

namespace engine {
namespace {

using testing_support::HeadlessWorld;

class Stoppable {
  public:
    virtual ~Stoppable() = default;
    virtual void Stop() = 0;
};

// The interface is not the first base: the reference must find it by a cross-cast.
class Walker : public Component, public Stoppable {
  public:
    int stops = 0;
    void Stop() override { ++stops; }
};

class Driver : public Component {
  public:
    Ref<Stoppable> Partner;
};

// Implements the interface without being a component: nothing a Ref can hold.
class Loose : public Stoppable {
  public:
    void Stop() override {}
};

class InterfaceRefTest : public HeadlessWorld {};

TEST_F(InterfaceRefTest, FindsTheComponentThroughItsInterfaceUntilItIsDestroyed) {
    Object* object = Make("Walker");
    auto* walker = object->AddComponent<Walker>();
    Ref<Stoppable> ref = object->GetComponent<Stoppable>();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Get(), static_cast<Stoppable*>(walker));
    ref->Stop();
    EXPECT_EQ(walker->stops, 1);
    Ref<Stoppable> same = static_cast<Stoppable*>(walker);
    EXPECT_EQ(ref, same);

    Destroy(walker);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(InterfaceRefTest, AnImplementerThatIsNoComponentReadsAbsent) {
    Loose loose;
    Ref<Stoppable> ref = static_cast<Stoppable*>(&loose);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<Stoppable>(nullptr).Get(), nullptr);
}

TEST_F(InterfaceRefTest, TemplateCopiesPointAtTheirOwnImplementer) {
    auto tmpl = World().CreateTemplate("Pair");
    Object& root = tmpl->Root();
    Object* legs = tmpl->CreateObject("Legs", &root);
    auto* walker = legs->AddComponent<Walker>();
    root.AddComponent<Driver>()->Partner = static_cast<Stoppable*>(walker);

    Object* first = World().Instantiate(*tmpl);
    Object* second = World().Instantiate(*tmpl);
    for (Object* copy : {first, second}) {
        auto* driver = copy->GetComponent<Driver>();
        auto* own = copy->FindChild("Legs")->GetComponent<Walker>();
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(driver->Partner.Get(), static_cast<Stoppable*>(own));
    }
    EXPECT_EQ(root.GetComponent<Driver>()->Partner.Get(), static_cast<Stoppable*>(walker));
}

}  // namespace
}  // namespace engine
