// The example clips and controllers in content/animations, loaded as they ship
// and played the way the game drives them, frame by frame.

#include "animation_fixture.hpp"

namespace animation_test {
namespace {

using engine::AnimationController;
using engine::Animator;
using testing::ElementsAre;
using testing::IsEmpty;

// Reads the real content folder through a library of its own, separate from the fixture's
// content_, so these tests depend on the shipped files: a changed event time or clip length can
// break the frame counts below.
class ShippedAnimations : public AnimationTest {
  protected:
    ShippedAnimations() {
        shipped_ = std::make_unique<engine::ContentLibrary>(World(), RAILSTRIKE_CONTENT_DIR);
    }
    ~ShippedAnimations() override { shipped_.reset(); }

    // "player" becomes animations/controllers/player.json. A failed load is recorded but does not
    // stop the test, which goes on with a null controller.
    std::shared_ptr<const AnimationController> Controller(const std::string& name) {
        engine::Problems problems;
        auto controller = shipped_->LoadAsset<AnimationController>(
            "animations/controllers/" + name + ".json", problems);
        EXPECT_TRUE(controller) << testing::PrintToString(problems.Formatted());
        return controller;
    }
    std::shared_ptr<const engine::AnimationClip> Clip(const std::string& name) {
        engine::Problems problems;
        auto clip = shipped_->LoadAsset<engine::AnimationClip>("animations/clips/" + name + ".json",
                                                               problems);
        EXPECT_TRUE(clip) << testing::PrintToString(problems.Formatted());
        return clip;
    }

    std::unique_ptr<engine::ContentLibrary> shipped_;
};

// As content validation does: every file of each animation type's folder, as that type.
TEST_F(ShippedAnimations, EveryFileOfTheAnimationFoldersLoadsCleanly) {
    int files = 0;
    // Goes through the registry and not a fixed list, so an asset type whose folder starts with
    // "animations" is covered as soon as it is registered.
    for (const engine::TypeInfo* type : engine::TypeRegistry::Global().AssetTypes()) {
        if (!type->folder.starts_with("animations")) continue;
        std::filesystem::path folder = std::filesystem::path(RAILSTRIKE_CONTENT_DIR) / type->folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string relative =
                std::filesystem::relative(entry.path(), RAILSTRIKE_CONTENT_DIR).generic_string();
            engine::Problems problems;
            EXPECT_TRUE(shipped_->LoadAsset(type->type, relative, problems)) << relative;
            // Checked apart from the load result, so a file that loads but leaves a problem behind
            // fails too.
            EXPECT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
            ++files;
        }
    }
    // Without a lower bound the test would pass on no files at all, for example if no type's
    // folder matched. More files are fine.
    EXPECT_GE(files, 11);
}

// Frames advances by 1/60 s a frame and returns the operations called meanwhile, so 48 frames are
// 0.8 s. Each step switches the old boolean off and the new one on before the next frame runs.
TEST_F(ShippedAnimations, ThePlayerRunsOnFootStepsJumpsAndLands) {
    Rig rig = MakeRig("Player");
    Animator* animator = AddAnimator(rig.root, Controller("player"));
    EXPECT_THAT(Frames(10), IsEmpty());
    EXPECT_TRUE(animator->IsInState("idle"));

    animator->SetBool("idle", false);
    animator->SetBool("run", true);
    EXPECT_THAT(Frames(48), ElementsAre("FootStep", "FootStep"));  // one stride
    EXPECT_TRUE(animator->IsInState("run"));

    animator->SetBool("run", false);
    animator->SetBool("jump", true);
    EXPECT_THAT(Frames(30), IsEmpty());
    EXPECT_TRUE(animator->IsInState("jump"));

    animator->SetBool("jump", false);
    animator->SetBool("land", true);
    EXPECT_THAT(Frames(20), ElementsAre("PlayerLanded"));  // once the knees have recovered
    animator->SetBool("land", false);
    animator->SetBool("idle", true);
    EXPECT_THAT(Frames(30), IsEmpty());
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_TRUE(LogLines().empty()) << testing::PrintToString(LogLines());
}

// The game sets the booleans as the enemy does; the clips' events say when.
TEST_F(ShippedAnimations, AnEnemysAttackCycleIsRunByItsEvents) {
    // The enemy's booleans are capitalised, its states are not: "Idle" is set, "idle" is the
    // state.
    Rig rig = MakeRig("Enemy");
    Animator* animator = AddAnimator(rig.root, Controller("enemy"));
    EXPECT_THAT(Frames(10), IsEmpty());
    EXPECT_TRUE(animator->IsInState("idle"));
    animator->SetBool("Idle", false);
    animator->SetBool("TakeOut", true);
    // The draw ends by asking for the shot.
    EXPECT_THAT(Frames(40), ElementsAre("Attack", "ShowGun", "PlayerReloadSound", "Shoot"));
    animator->SetBool("TakeOut", false);
    animator->SetBool("Shoot", true);
    EXPECT_THAT(Frames(40), ElementsAre("ShootParticle", "HasShot"));
    EXPECT_THAT(Frames(30), IsEmpty());  // the shot holds its end until the next is asked
    animator->SetBool("Shoot", false);
    // The next shot comes from swapping the two booleans, which moves the animator to the other
    // shooting state and so plays its events afresh.
    animator->SetBool("Shoot2", true);
    EXPECT_THAT(Frames(40), ElementsAre("ShootParticle", "HasShot"));
    EXPECT_TRUE(animator->IsInState("shoot2"));
    animator->SetBool("Shoot2", false);
    animator->SetBool("Shoot", true);
    EXPECT_THAT(Frames(40), ElementsAre("ShootParticle", "HasShot"));
    EXPECT_TRUE(animator->IsInState("shoot"));
}

TEST_F(ShippedAnimations, AnEnemysPunchLandsOncePerBlow) {
    Rig rig = MakeRig("Runner");
    Animator* animator = AddAnimator(rig.root, Controller("enemy"));
    animator->SetBool("Idle", false);
    animator->SetBool("Run", true);
    EXPECT_THAT(Frames(60), IsEmpty());
    EXPECT_TRUE(animator->IsInState("run"));
    animator->SetBool("Run", false);
    animator->SetBool("Punch", true);
    // 60 frames are 1 s, and the three events fall at frames 0, 27 and 54.
    EXPECT_THAT(Frames(60), ElementsAre("Attack", "ShootParticle", "Attack"));  // 0, 0.45, 0.9 s
    EXPECT_TRUE(LogLines().empty()) << testing::PrintToString(LogLines());
}

TEST_F(ShippedAnimations, AGunRestartsItsRecoilOnEverySwitchOfItsBooleans) {
    engine::Object* pistol = Make("Pistol");
    engine::Object* slide = Make("Slide", pistol);
    pistol->AddComponent<Gunner>();
    Animator* animator = AddAnimator(pistol, Controller("gun"));
    // Even shots turn "shoot" on and "shoot2" off, odd shots the reverse, so each pass changes the
    // state. Setting the same pair again would not fire.
    for (int shot = 0; shot < 4; ++shot) {
        animator->SetBool("shoot", shot % 2 == 0);
        animator->SetBool("shoot2", shot % 2 == 1);
        EXPECT_THAT(Frames(2), ElementsAre("ShootParticle")) << "shot " << shot;
        EXPECT_LT(slide->transform.LocalPosition().z, -0.02f) << "shot " << shot;
        EXPECT_THAT(Frames(10), IsEmpty());
        EXPECT_FLOAT_EQ(slide->transform.LocalPosition().z, 0.0f);
    }
    // The boolean that is already on, set again: the gun stays where it is.
    animator->SetBool("shoot2", true);
    EXPECT_THAT(Frames(12), IsEmpty());
    EXPECT_TRUE(animator->IsInState("shoot2"));
}

TEST_F(ShippedAnimations, ACrossbowShootsAndReloadsWithLegacyClips) {
    engine::Object* crossbow = Make("Crossbow");
    Make("String", crossbow);
    engine::Object* bolt = Make("Bolt", crossbow);
    auto* player = crossbow->AddComponent<engine::LegacyAnimation>();
    // Play goes by the clip's name, "Shoot", and not by its file, crossbow_shoot.json. A clip
    // renamed in its file would no longer be found here.
    player->Clips = {Clip("crossbow_shoot"), Clip("crossbow_reload")};
    player->Play("Shoot");
    Frames(1);
    EXPECT_TRUE(player->IsPlaying("Shoot"));
    Frames(15);  // 0.27 s: past the shot's 0.25 s
    EXPECT_FALSE(player->IsPlaying("Shoot"));
    // The shot's last value stays in force after the clip ends: the bolt is still hidden.
    EXPECT_FALSE(bolt->ActiveSelf());
    player->Play("Reload");
    Frames(30);
    EXPECT_TRUE(player->IsPlaying("Reload"));
    EXPECT_FALSE(bolt->ActiveSelf());
    // After 30 frames, 0.5 s, the reload is still playing with the bolt hidden; 30 more make 1 s,
    // by when it has ended and shown the bolt again.
    Frames(30);
    EXPECT_FALSE(player->IsPlaying("Reload"));
    EXPECT_TRUE(bolt->ActiveSelf());
}

}  // namespace
}  // namespace animation_test
