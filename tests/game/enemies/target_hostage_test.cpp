// Shooting targets (the swing, one bullet, the stage removals, the first
// target's icon), hostages (a bullet loses the level, an arrow never does) and
// the arrow-carrying variant's copy that follows the player's weapon.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/physics/collider.hpp"
#include "game/enemies/enemy_object.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "hazards_fixture.hpp"

namespace game_test {
namespace {

// Drives targets, hostages and an arrow carrier built from content templates through bullet
// contacts, status changes and stepped frames, then reads back angles, active flags, stage lists
// and event counts. Started() must run before BoardX(), Listed() and Bullet(), because it sets the
// stage_ and target_ they use. Contacts go straight to the components of the struck part, so no
// bullet has to fly there, and time passes only as frames are stepped.
class TargetTest : public HazardsWorld {
  protected:
    // A stage of `file` and one more entry, so that completion is seen when it comes.
    TargetScript* Started(const char* file = "templates/hazards/target.json", float up = 0.25f,
                          float down = 0.25f) {
        // The durations are written before Step(), so the target's first frame already runs with
        // them. It leaves the board flat at 90 degrees, waiting for Erect(). A second call
        // replaces stage_ and target_ without removing the earlier stage, so callers destroy that
        // first.
        stage_ = MakeStage();
        engine::Object* entry = AddCopy(file, stage_);
        engine::Object* other = Make("Other Entry", stage_);
        auto* stage = stage_->GetComponent<EnemyStage>();
        stage->Enemies = {entry, other};
        target_ = entry->GetComponentInChildren<TargetScript>();
        target_->rotation_time_up = up;
        target_->rotation_time_down = down;
        target_->time_before_player = 0.25f;
        Step();
        return target_;
    }
    // Maps 0..360 to -180..180 so that a board resting a hair past upright still compares near
    // zero: 359.995 becomes -0.005, within the 0.01 the tests allow.
    float BoardX() const {
        float x = target_->TargetContainer->transform.EulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    }
    bool Listed(const engine::Object* object) const {
        for (const auto& entry : stage_->GetComponent<EnemyStage>()->Enemies)
            if (entry.Get() == object) return true;
        return false;
    }
    // Returns the bullet because its active flag tells the outcome: a target that accepts the hit
    // deactivates it, one that ignores it does not.
    engine::Object* Bullet() {
        engine::Object* bullet = MakeBullet(20.0f);
        Shoot(target_->GetObject(), *bullet);
        return bullet;
    }
    // Rounds up to whole frames: 7.5 frames' worth of time runs 8.
    void StepSeconds(double seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame))); }

    engine::Object* stage_ = nullptr;
    TargetScript* target_ = nullptr;
};

// The state table: flat, rising, up, falling, down.
TEST_F(TargetTest, TheBoardRisesFallsAtOneBulletAndLeavesTheStage) {
    Started();
    EXPECT_NEAR(BoardX(), 90.0f, 0.01f);
    EXPECT_TRUE(target_->working);
    target_->Erect();
    EXPECT_TRUE(target_->rotating);
    engine::Object* early = Bullet();  // while it waits to rise
    EXPECT_TRUE(early->ActiveSelf());
    // The 0.25 s wait for the player plus half of the 0.25 s rise.
    StepSeconds(0.25 + 0.125);
    EXPECT_GT(BoardX(), 5.0f);
    EXPECT_LT(BoardX(), 85.0f);  // half way up, visibly
    engine::Object* rising = Bullet();
    EXPECT_TRUE(rising->ActiveSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(target_->rotating);
    EXPECT_NEAR(BoardX(), 0.0f, 0.01f);
    EXPECT_EQ(targets_hit_, 0);
    engine::Object* hit = Bullet();
    EXPECT_FALSE(hit->ActiveSelf());  // consumed
    EXPECT_TRUE(target_->rotating);
    // The stage keeps its entry while the board falls; the removal is expected only once it lies
    // flat.
    EXPECT_TRUE(Listed(target_->GetObject().Parent()));
    StepSeconds(0.125);
    EXPECT_GT(BoardX(), 5.0f);  // half way down, the short way
    EXPECT_LT(BoardX(), 85.0f);
    StepSeconds(0.2);
    EXPECT_NEAR(BoardX(), 90.0f, 0.01f);
    EXPECT_FALSE(target_->working);
    EXPECT_FALSE(Listed(target_->GetObject().Parent()));
    EXPECT_EQ(targets_hit_, 1);
    engine::Object* late = Bullet();
    EXPECT_TRUE(late->ActiveSelf());
    StepSeconds(0.3);
    EXPECT_EQ(targets_hit_, 1);
    auto& backend =
        static_cast<engine::NullAudioBackend&>(World().System<engine::AudioSystem>().Backend());
    std::vector<engine::ClipRef> clips;
    for (const engine::PlayRecord& play : backend.Plays())
        clips.push_back(play.clip);
    // The match is exact, so it also shows that the early, rising and late bullets made no sound.
    EXPECT_THAT(clips, testing::ElementsAre(target_->ErectSounds[0], target_->HitSounds[0],
                                            target_->HiltSounds[0]));
}

// No Erect() here: a target works from its first frame, so a hit counts while the board is still
// flat. The 0.3 s cover the 0.25 s fall.
TEST_F(TargetTest, AFlatTargetStruckBeforeThePlayerArrivesFallsWhereItLies) {
    Started();
    Bullet();
    StepSeconds(0.3);
    EXPECT_NEAR(BoardX(), 90.0f, 0.01f);
    EXPECT_EQ(targets_hit_, 1);
    EXPECT_FALSE(Listed(target_->GetObject().Parent()));
}

// The board stays at 90 degrees, yet rotating is cleared after the rise and the hit is counted
// after the fall. The 0.3 s cover the wait before the rise, which stays at 0.25 s; after the
// bullet a single frame is enough.
TEST_F(TargetTest, ADurationOfZeroSkipsTheMotionButNotTheEndSteps) {
    Started("templates/hazards/target.json", 0.0f, 0.0f);
    target_->Erect();
    StepSeconds(0.3);
    EXPECT_FALSE(target_->rotating);
    EXPECT_NEAR(BoardX(), 90.0f, 0.01f);  // never moved
    Bullet();
    Step();
    EXPECT_FALSE(target_->working);
    EXPECT_EQ(targets_hit_, 1);
}

// The first target sits one level deeper: the stage lists its grandparent.
TEST_F(TargetTest, OnlyTheListedObjectCompletesTheStage) {
    struct Case {
        const char* file;
        int levels_up;  // from the target object to the stage's entry
    };
    for (const Case& c : {Case{"templates/hazards/target.json", 1},
                          Case{"templates/hazards/first_target.json", 2}}) {
        SCOPED_TRACE(c.file);
        Started(c.file);
        // Takes out the second entry that Started() adds, so that removing the target empties the
        // list.
        stage_->GetComponent<EnemyStage>()->Enemies.pop_back();  // the target alone
        engine::Object* entry = &target_->GetObject();
        for (int i = 0; i < c.levels_up; ++i)
            entry = entry->Parent();
        ASSERT_TRUE(Listed(entry));
        auto* route = Make("Route")->AddComponent<WaypointsManager>();
        stage_->GetComponent<EnemyStage>()->Waypoints = route;
        Bullet();
        StepSeconds(0.3);
        EXPECT_TRUE(stage_->GetComponent<EnemyStage>()->Enemies.empty());
        world_->Destroy(stage_);
        world_->Destroy(&route->GetObject());
        Step();
    }
}

TEST_F(TargetTest, TheFirstTargetsIconShowsAtEachChangeToPlaying) {
    // Keeps the game paused through the target's first frame, so the hidden icon below is the
    // state before any change to playing.
    GameManager::ChangeGameStatus(GameStatus::pause);
    Started("templates/hazards/first_target.json");
    engine::Object* icon = target_->FirstTargetIcon.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->ActiveSelf());  // not at scene start
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_TRUE(icon->ActiveSelf());
    Bullet();
    StepSeconds(0.3);
    EXPECT_FALSE(icon->ActiveSelf());  // gone with its target
    GameManager::ChangeGameStatus(GameStatus::pause);
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_TRUE(icon->ActiveSelf());  // the game shows it again, fallen or not
    // A plain target has none to show.
    world_->Destroy(stage_);
    Step();
    Started();
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_FALSE(target_->GetObject().FindChild("Hint")->ActiveSelf());
}

// Erect and hilt sounds share one rotation over the child sources, so three calls go A, B, A. The
// hit sound plays from the object's own source, outside that rotation.
TEST_F(TargetTest, TargetSoundsGoRoundTheSourcesBelowIt) {
    engine::Object* object = Make("Sounds");
    object->AddComponent<engine::AudioSource>();
    for (const char* name : {"A", "B"})
        Make(name, object)->AddComponent<engine::AudioSource>();
    auto* sounds = object->AddComponent<TargetSounds>();
    engine::Problems problems;
    engine::ClipRef clip =
        content_->LoadAsset<engine::AudioClip>("sounds/target_hit.json", problems);
    sounds->ErectSounds = sounds->HiltSounds = sounds->HitSounds = {clip};
    Step();
    ASSERT_EQ(sounds->TargetProxy.size(), 2u);
    sounds->ErectTarget();
    sounds->HiltTarget();
    sounds->ErectTarget();
    sounds->HitTarget();
    auto& backend =
        static_cast<engine::NullAudioBackend&>(World().System<engine::AudioSystem>().Backend());
    std::vector<std::string> sources;
    for (const engine::PlayRecord& play : backend.Plays())
        sources.emplace_back(play.source);
    EXPECT_THAT(sources, testing::ElementsAre("/Sounds/A", "/Sounds/B", "/Sounds/A", "/Sounds"));
}

class HostageTest : public HazardsWorld {};

// Contacts reach a limb and not the root, so each part must pass a bullet on to the hostage. The
// arrows come first, while the status is still playing, because a bullet would end the level and
// hide a wrong reaction to them.
TEST_F(HostageTest, ABulletOnAnyPartLosesTheLevelEveryTimeAndArrowsNever) {
    engine::Object* hostage = AddCopy("templates/hazards/hostage.json", nullptr);
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    for (const char* part : {"Body/LeftArm", "LeftLeg", "Body/Head"}) {
        engine::Object* arrow = MakeArrow(100.0f);
        engine::Contact contact;
        contact.struck_object = arrow;
        for (const auto& component : hostage->FindChild(part)->Components())
            engine::ComponentHooks::Contact(*component, contact);
    }
    EXPECT_EQ(gameovers_, 0);
    EXPECT_EQ(GameManager::Status, GameStatus::playing);
    engine::Object* bullet = MakeBullet(20.0f);
    Shoot(*hostage->FindChild("Body/RightArm"), *bullet);
    EXPECT_EQ(GameManager::Status, GameStatus::gameover);
    EXPECT_EQ(gameovers_, 1);
    EXPECT_TRUE(bullet->ActiveSelf());  // the hostage does not stop it
    EXPECT_FALSE(hostage->FindChild("Save Me Sign")->ActiveSelf());
    EXPECT_TRUE(hostage->GetComponent<engine::Ragdoll>()->IsRagdoll());
    Shoot(*hostage->FindChild("LeftLeg"));
    Shoot(*hostage->FindChild("Body"));
    EXPECT_EQ(gameovers_, 3);  // each further bullet asks again
}

TEST_F(HostageTest, TheArrowCarrierTakesEachEquippedArrowCopy) {
    engine::Object* carrier = AddCopy("templates/enemies/arrow_carrier.json", nullptr);
    auto* enemy = carrier->GetComponent<EnemyObject>();
    Step();
    engine::TemplateRef before = enemy->ArrowDummy;
    engine::Problems problems;
    engine::TemplateRef bolt =
        content_->LoadTemplate("templates/weapons/arrow_dummy.json", problems);
    ASSERT_NE(bolt, nullptr);
    WeaponController::ToggleArrow.Raise(bolt);
    EXPECT_EQ(enemy->ArrowDummy, bolt);
    EXPECT_NE(before, bolt);
    // Its copy goes into a limb at the arrow, scaled down with the rig.
    engine::Object* arrow = MakeArrow(10.0f, {0, 1, 0});
    engine::Object* limb = carrier->FindChild("Body");
    enemy->CreateArrowDummy(*limb, *arrow);
    // The number counts the children Body has in the template as well as the new copy, so editing
    // that template can change it.
    EXPECT_EQ(limb->ChildCount(), 4u);
    // After this, enemy and limb must not be used; the last raise would reach them through a
    // leftover handler.
    world_->Destroy(carrier);
    Step();
    WeaponController::ToggleArrow.Raise(before);  // no handler left behind
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// A stop that faces another way: the board still rises to face along the stage.
TEST_F(TargetTest, ATurnedStageRaisesItsBoardFacingTheSameWay) {
    // With the pitch at 90 degrees, yaw and roll turn about the same axis, so angles read back are
    // ambiguous. The test therefore compares the board's direction vectors and not its angles.
    for (float yaw : {30.0f, -50.0f, 180.0f}) {
        SCOPED_TRACE(yaw);
        Started();
        // The first frame laid the board down before this turn, so the test stands it up again,
        // notes where it faces, and repeats the laying by hand.
        stage_->transform.SetEulerAngles({0, yaw, 0});
        target_->TargetContainer->transform.SetLocalEulerAngles({0, 0, 0});
        engine::Vec3 facing = target_->TargetContainer->transform.Forward();
        // As the scene start lays it down, then the stage wakes it.
        engine::Vec3 euler = target_->TargetContainer->transform.EulerAngles();
        target_->TargetContainer->transform.SetEulerAngles({90, euler.y, euler.z});
        target_->Erect();
        StepSeconds(0.6);
        EXPECT_NEAR(target_->TargetContainer->transform.Up().y, 1.0f, 1e-3f);
        // For unit vectors a dot product of 1 means the same direction; a board risen back to
        // front would give -1.
        EXPECT_NEAR(glm::dot(target_->TargetContainer->transform.Forward(), facing), 1.0f, 1e-3f);
        world_->Destroy(stage_);
        Step();
    }
}

}  // namespace
}  // namespace game_test
