// The held weapon in view: the holder's fit, and every shipped weapon's model
// whole on screen in its resting pose at phone, tablet and landscape shapes,
// with its muzzle at the model's front tip where the muzzle flash sits.

#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

#include "engine/animation/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/data/content.hpp"
#include "engine/kits/register.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_holder.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

using engine::Vec3;

TEST(WeaponViewFitTest, ShrinksOnlyWhatDoesNotFitAndKeepsThePivotInPlace) {
    const engine::Bounds small{{-0.02f, -0.02f, -0.05f}, {0.02f, 0.02f, 0.05f}};
    const engine::Bounds wide{{-0.6f, -0.05f, -0.1f}, {0.6f, 0.05f, 0.1f}};
    const engine::Quat none = engine::kIdentity;
    WeaponViewFit fits =
        FitWeaponInView(0.5625f, 60.0f, {0.75f, 0.25f}, 0.6f, none, small, 0.04f, 0.1f);
    EXPECT_EQ(fits.scale, 1.0f);
    for (float aspect : {0.5625f, 1.7778f}) {
        SCOPED_TRACE(aspect);
        WeaponViewFit fit =
            FitWeaponInView(aspect, 60.0f, {0.75f, 0.25f}, 0.6f, none, wide, 0.04f, 0.1f);
        EXPECT_LT(fit.scale, 1.0f);
        // The pivot stays at the same screen point: x / (z tan_x) = 2 * 0.75 - 1.
        const float tan_y = std::tan(glm::radians(30.0f));
        EXPECT_NEAR(fit.position.x / (fit.position.z * tan_y * aspect), 0.5f, 1e-5f);
        // The widest corner touches the margin: a little larger would not fit.
        const float right = fit.position.x + 0.6f * fit.scale;
        const float z = fit.position.z - 0.1f * fit.scale;
        EXPECT_NEAR(right / (z * tan_y * aspect), 0.96f, 2e-3f);
    }
    // A box reaching behind the eye is shrunk until it clears the near plane.
    const engine::Bounds deep{{-0.01f, -0.01f, -2.0f}, {0.01f, 0.01f, 0.0f}};
    WeaponViewFit near = FitWeaponInView(1.0f, 60.0f, {0.5f, 0.5f}, 0.6f, none, deep, 0.04f, 0.1f);
    EXPECT_NEAR(0.6f - 2.0f * near.scale, 0.1f, 1e-3f);
}

class ShippedWeaponViewTest : public WeaponsWorld {
  protected:
    ShippedWeaponViewTest() {
        engine::RegisterRenderTypes(engine::TypeRegistry::Global());
        engine::RegisterAnimationTypes(engine::TypeRegistry::Global());
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
        engine::RegisterKitTypes(engine::TypeRegistry::Global());
    }
    ~ShippedWeaponViewTest() override { engine::Screen::SetSize(720, 1280); }
};

// The box of a model's meshes in the space of `space` (its own root).
engine::Bounds MeshBox(const engine::Object& model, const engine::Transform& space) {
    engine::Bounds box{Vec3(1e9f), Vec3(-1e9f)};
    for (auto* renderer : model.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Bounds local = renderer->LocalBounds();
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 point{(corner & 1) ? local.max.x : local.min.x,
                       (corner & 2) ? local.max.y : local.min.y,
                       (corner & 4) ? local.max.z : local.min.z};
            Vec3 in_space =
                space.InverseTransformPoint(renderer->GetTransform().TransformPoint(point));
            box.min = glm::min(box.min, in_space);
            box.max = glm::max(box.max, in_space);
        }
    }
    return box;
}

TEST_F(ShippedWeaponViewTest, EveryWeaponIsWholeOnScreenWithTheMuzzleAtItsTip) {
    engine::ContentLibrary content(World(), RAILSTRIKE_CONTENT);
    engine::Problems problems;
    ASSERT_TRUE(content.LoadProject(problems));
    MakeGameManager();
    engine::Object* eye = Make("Camera");
    eye->transform.SetPosition({0, 1.6f, 0});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->NearClipPlane = 0.1f;
    engine::TemplateRef holder_template =
        content.LoadTemplate("templates/weapons/weapon_holder.json", problems);
    ASSERT_NE(holder_template, nullptr) << testing::PrintToString(problems.Formatted());
    engine::Object* holder_object = World().Instantiate(*holder_template, eye);
    Step();
    auto* holder = holder_object->GetComponent<WeaponHolder>();
    auto* controller = holder_object->GetComponentInChildren<WeaponController>();
    auto* flash = holder_object->GetComponentInChildren<MuzzleFlash>(true);
    ASSERT_TRUE(holder && controller && flash);

    std::vector<std::string> weapons;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(RAILSTRIKE_CONTENT) / "weapons"))
        if (entry.path().extension() == ".json")
            weapons.push_back("weapons/" + entry.path().filename().string());
    ASSERT_GE(weapons.size(), 6u);
    const std::pair<int, int> screens[] = {{720, 1280}, {1080, 1920}, {1170, 2532},
                                           {600, 800},  {1280, 720},  {2048, 1536}};
    for (const std::string& file : weapons) {
        SCOPED_TRACE(file);
        WeaponRef weapon = content.LoadAsset<WeaponSO>(file, problems);
        ASSERT_NE(weapon, nullptr) << testing::PrintToString(problems.Formatted());
        controller->ChangeCurrentWeapon(weapon);
        Step();  // the previous model goes; the holder fits the new one
        engine::Object* model = controller->CurrentWeaponObject.Get();
        engine::Object* muzzle = controller->Muzzle.Get();
        ASSERT_TRUE(model && muzzle);

        // The muzzle is the front tip: nothing of the model lies ahead of it, and
        // it is inside the model's outline seen from the front.
        engine::Bounds own = MeshBox(*model, model->transform);
        Vec3 tip = model->transform.InverseTransformPoint(muzzle->transform.Position());
        EXPECT_NEAR(tip.z, own.max.z, 0.02f) << "the muzzle is not at the model's front";
        EXPECT_TRUE(tip.x >= own.min.x && tip.x <= own.max.x && tip.y >= own.min.y &&
                    tip.y <= own.max.y)
            << "the muzzle is beside the model";
        // The flash, placed once for every weapon, shows at this one's muzzle.
        EXPECT_LT(glm::distance(flash->GetTransform().Position(), muzzle->transform.Position()),
                  1e-3f);

        for (auto [width, height] : screens) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            engine::Screen::SetSize(width, height);
            Step();  // the holder sees the new aspect
            for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>()) {
                engine::Bounds local = renderer->LocalBounds();
                for (int corner = 0; corner < 8; ++corner) {
                    Vec3 point{(corner & 1) ? local.max.x : local.min.x,
                               (corner & 2) ? local.max.y : local.min.y,
                               (corner & 4) ? local.max.z : local.min.z};
                    Vec3 screen =
                        camera->WorldToScreenPoint(renderer->GetTransform().TransformPoint(point));
                    EXPECT_TRUE(screen.x >= 0 && screen.x <= width && screen.y >= 0 &&
                                screen.y <= height && screen.z >= camera->NearClipPlane)
                        << renderer->GetObject().Name() << " corner " << corner << " at ("
                        << screen.x << ", " << screen.y << ", " << screen.z << ")";
                }
            }
        }
        engine::Screen::SetSize(720, 1280);
    }
}

}  // namespace
}  // namespace game_test
