// Rays through screen points and the projection back to the screen.

#include "engine/render/camera.hpp"

#include <gmock/gmock.h>

#include "headless_world.hpp"

namespace engine {
namespace {

using testing_support::HeadlessWorld;

// Each test starts with a 720 by 1280 portrait screen and no camera. The screen size is static and
// not part of the world, so it would outlast the test that changed it; the destructor restores it
// because one test here switches to 1000 by 1000.
class CameraTest : public HeadlessWorld {
  protected:
    CameraTest() { Screen::SetSize(720, 1280); }
    ~CameraTest() override { Screen::SetSize(720, 1280); }
};

// Goes out and back: a screen point becomes a ray, and points along that ray must project onto the
// same pixel whatever their distance. The camera is moved and turned about two axes, so a wrong
// sign or multiplication order cannot hide behind an identity pose.
TEST_F(CameraTest, RaysThroughTheCentreAndCornersProjectBackWhereTheyStarted) {
    Object* holder = Make("Camera");
    holder->transform.SetPositionAndRotation({1, 2, -3}, FromEuler({15, 30, 0}));
    auto* camera = holder->AddComponent<Camera>();
    const Vec2 points[] = {{360, 640}, {0, 0}, {720, 0}, {0, 1280}, {720, 1280}, {100, 900}};
    for (Vec2 point : points) {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        Ray ray = camera->ScreenPointToRay(point);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // Distance 0 is the ray's own origin. It lies on the near plane rather than at the
        // camera's position, so it still projects and has a positive z.
        for (float distance : {0.0f, 5.0f, 80.0f}) {
            Vec3 back = camera->WorldToScreenPoint(ray.PointAt(distance));
            EXPECT_NEAR(back.x, point.x, 1e-2f);
            EXPECT_NEAR(back.y, point.y, 1e-2f);
            EXPECT_GT(back.z, 0.0f);
        }
    }
    // The centre looks straight along the camera's forward axis, from the near plane.
    Ray centre = camera->ScreenPointToRay({360, 640});
    EXPECT_NEAR(glm::distance(centre.direction, holder->transform.Forward()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(centre.origin, Vec3(1, 2, -3) + holder->transform.Forward() * 0.3f),
                0.0f, 1e-5f);
}

TEST_F(CameraTest, KnownPointsLandWhereTheFieldOfViewPutsThem) {
    Object* holder = Make("Camera");
    auto* camera = holder->AddComponent<Camera>();
    camera->FieldOfView = 90.0f;  // tan(45) = 1: the top edge is as high as it is far
    // The size changes after the camera exists, so the projection must follow the current screen.
    // On a square screen the view reaches 10 units each way at depth 10: x = -5 is halfway to the
    // left edge, (-0.5 + 1) / 2 * 1000 = 250.
    Screen::SetSize(1000, 1000);
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 10, 10}).y, 1000.0f, 1e-2f);
    EXPECT_NEAR(camera->WorldToScreenPoint({-5, 0, 10}).x, 250.0f, 1e-2f);  // left is -x
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -10}).z, 0.0f);             // behind
}

// Main() keeps its answer between changes: every change that can alter it must
// be seen at the next call.
TEST_F(CameraTest, TheMainCameraFollowsEveryChangeThatMovesIt) {
    const struct {
        const char* name;
        void (*change)(Object& first, Object& tagged);
        const char* expected;  // the main camera's object afterwards, or "" for none
    } cases[] = {
        {"nothing changes", [](Object&, Object&) {}, "Tagged"},
        {"the tagged camera is disabled",
         [](Object&, Object& tagged) { tagged.GetComponent<Camera>()->SetEnabled(false); },
         "First"},
        {"its object is deactivated", [](Object&, Object& tagged) { tagged.SetActive(false); },
         "First"},
        {"its parent is deactivated",
         [](Object&, Object& tagged) { tagged.Parent()->SetActive(false); }, "First"},
        {"it loses its tag", [](Object&, Object& tagged) { tagged.SetTag("Untagged"); }, "First"},
        {"another takes the tag",
         [](Object& first, Object& tagged) {
             tagged.SetTag("Untagged");
             first.SetTag("MainCamera");
         },
         "First"},
        {"a tagged camera is added before it",
         [](Object& first, Object&) {
             // Tagged keeps its tag here, so two tagged cameras compete. Sibling index 0 puts the
             // new one ahead of the older, and that order decides, not the order of creation.
             Object* newer = first.GetWorld().CreateObject("Newer");
             newer->SetSiblingIndex(0);
             newer->SetTag("MainCamera");
             newer->AddComponent<Camera>();
         },
         "Newer"},
        {"every camera goes",
         [](Object& first, Object& tagged) {
             first.GetComponent<Camera>()->SetEnabled(false);
             tagged.GetComponent<Camera>()->SetEnabled(false);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First is made before Rig, so it is the one to fall back on once Tagged no longer
        // qualifies. Rig exists only so that a case can switch off a parent.
        Object* first = Make("First");
        first->AddComponent<Camera>();
        Object* rig = Make("Rig");
        Object* tagged = Make("Tagged", rig);
        tagged->SetTag("MainCamera");
        tagged->AddComponent<Camera>();
        // Asking before the change matters: it makes Main() settle on an answer, which the change
        // must then overturn.
        ASSERT_NE(Camera::Main(), nullptr);
        EXPECT_EQ(Camera::Main()->GetObject().Name(), "Tagged");
        c.change(*first, *tagged);
        Camera* main = Camera::Main();
        EXPECT_EQ(main ? main->GetObject().Name() : "", c.expected);
        for (Object* root : {first, rig})
            World().Destroy(root);
        // Newer hangs under neither root, so it is destroyed by itself. Left alive, it would be
        // the main camera in the next case.
        if (Object* newer = World().FindObject("Newer")) World().Destroy(newer);
        Step();
        EXPECT_EQ(Camera::Main(), nullptr);  // destroyed cameras are gone from it too
    }
}

TEST_F(CameraTest, TheMainCameraIsTheTaggedOneElseTheFirst) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto* first = Make("A")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    Object* tagged = Make("B");
    tagged->SetTag("MainCamera");
    auto* main = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
}

}  // namespace
}  // namespace engine
