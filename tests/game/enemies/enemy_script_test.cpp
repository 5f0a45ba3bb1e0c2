// The enemy's own behaviour: waking, running and standing, the attack cycle as
// its animation clips drive it, health and death, removals from the stage, cuts.

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies_fixture.hpp"
#include "engine/animation/animator.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/physics/joints.hpp"

namespace game_test {
namespace {

// Beside the enemy on its root: the clips' events reach it too, so it logs the
// attack cycle in the order and at the game time the animation calls it.
class CycleRecorder : public engine::Component {
  public:
    struct Call {
        std::string operation;
        double time;
    };
    std::vector<Call> calls;

    void Record(const char* operation) {
        calls.push_back({operation, GetObject().GetWorld().GetTime().Now()});
    }
    void ShowGun() { Record("ShowGun"); }
    void Shoot() { Record("Shoot"); }
    void ShootParticle() { Record("ShootParticle"); }
    void HasShot() { Record("HasShot"); }
    void Attack() { Record("Attack"); }
    void PlayerReloadSound() { Record("PlayerReloadSound"); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.operation);
        return names;
    }
};

class EnemyScriptTest : public EnemiesWorld {
  protected:
    EnemyScriptTest() {
        engine::TypeRegistry::Global()
            .Component<CycleRecorder>()
            .Operation("ShowGun", &CycleRecorder::ShowGun)
            .Operation("Shoot", &CycleRecorder::Shoot)
            .Operation("ShootParticle", &CycleRecorder::ShootParticle)
            .Operation("HasShot", &CycleRecorder::HasShot)
            .Operation("Attack", &CycleRecorder::Attack)
            .Operation("PlayerReloadSound", &CycleRecorder::PlayerReloadSound);
    }
    ~EnemyScriptTest() override {
        world_.reset();
        engine::TypeRegistry::Global().Remove<CycleRecorder>();
    }

    EnemyScript* Started(engine::Vec3 position = engine::Vec3(0.0f)) {
        EnemyScript* enemy = AddEnemy(MakeStage(), position);
        Step();
        return enemy;
    }

    engine::Object* MakePlayer(engine::Vec3 position) {
        engine::Object* player = Make("Player");
        player->SetTag("Player");
        player->transform.SetPosition(position);
        return player;
    }

    // The parts of a limp enemy, floating and still, to read one push off them.
    static void Float(EnemyScript* enemy) {
        for (engine::RigidBody* body : enemy->Ragdoll->Bodies()) {
            body->UseGravity = false;
            body->SetVelocity(engine::Vec3(0.0f));
            body->SetAngularVelocity(engine::Vec3(0.0f));
        }
    }
    static engine::RigidBody* BodyOf(EnemyScript* enemy, const char* part) {
        return enemy->GetObject().FindChild(part)->GetComponent<engine::RigidBody>();
    }
};

TEST_F(EnemyScriptTest, StartFindsItsPartsAndPartners) {
    EnemyScript* enemy = Started();
    EXPECT_EQ(enemy->Stage.Get(), enemy->GetObject().Parent()->GetComponent<EnemyStage>());
    EXPECT_TRUE(enemy->EnemyAnimator);
    EXPECT_TRUE(enemy->Ragdoll);
    EXPECT_TRUE(enemy->Source);
    ASSERT_TRUE(enemy->MuzzleFlashParticle);  // found although the muzzle flash is off
    EXPECT_EQ(&enemy->MuzzleFlashParticle->GetObject(), enemy->MuzzleFlash.Get());
    // Child by child in order: Body, its head and arms, then the legs.
    std::vector<std::string> limbs;
    for (const auto& body : enemy->Limbs)
        limbs.push_back(body->GetObject().Name());
    EXPECT_THAT(limbs,
                testing::ElementsAre("Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"));
}

TEST_F(EnemyScriptTest, HealthAtExactlyZeroLivesAndAnyFurtherDamageKills) {
    EnemyScript* enemy = Started();
    enemy->Health = 10.0f;
    enemy->UpdateHealth(10.0f, nullptr, false, true);
    EXPECT_FLOAT_EQ(enemy->Health, 0.0f);
    EXPECT_FALSE(enemy->Dead);
    EXPECT_FALSE(enemy->Ragdoll->IsRagdoll());
    enemy->UpdateHealth(0.001f, nullptr, false, true);
    EXPECT_TRUE(enemy->Dead);
}

TEST_F(EnemyScriptTest, DeathByKindOfHit) {
    struct Case {
        const char* kind;
        bool sliceable;
        bool as_bullet;
        bool limp;
        bool animator_destroyed;
    };
    const Case cases[] = {
        {"bullet", false, true, true, false},
        // Carried off by an arrow: rigid, posed and moving with its root.
        {"carrying arrow", false, false, false, false},
        {"sliceable", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EnemyScript* enemy = AddEnemy(MakeStage());
        if (c.sliceable) enemy->GetObject().AddComponent<engine::CharacterSlicer>();
        enemy->Sliceable = c.sliceable;
        Step();
        enemy->Run();
        ASSERT_TRUE(enemy->isRunning);
        EnemyStage* stage = enemy->Stage.Get();
        enemy->Health = 5.0f;
        enemy->UpdateHealth(10.0f, nullptr, false, c.as_bullet);
        EXPECT_TRUE(enemy->Dead);
        EXPECT_FALSE(enemy->isRunning);
        EXPECT_FLOAT_EQ(enemy->Source->Volume, 0.0f);
        EXPECT_TRUE(stage->Enemies.empty());
        bool limp = c.sliceable ? !BodyOf(enemy, "Body")->IsKinematic : enemy->Ragdoll->IsRagdoll();
        EXPECT_EQ(limp, c.limp);
        EXPECT_EQ(enemy->EnemyAnimator->IsDestroyRequested(), c.animator_destroyed);
    }
}

// Every hit that leaves Health below 0 repeats the death steps: each removal
// from the emptied stage reports it cleared to the route again.
TEST_F(EnemyScriptTest, HitsOnADeadEnemyReachTheStageAgain) {
    engine::Object* stage = MakeRoute();
    EnemyScript* enemy = AddEnemy(stage);
    enemy->Standing = true;
    enemy->DelayStanding = 100.0f;
    StartRoute();
    enemy->Health = 1.0f;
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        enemy->UpdateHealth(5.0f, nullptr, false, true);
        Step(2);
        EXPECT_EQ(completions_, hit);
    }
}

TEST_F(EnemyScriptTest, EveryHitPushesTheBodyFromItsCentreAlsoWhenDead) {
    EnemyScript* enemy = Started();
    enemy->Health = 1.0f;
    enemy->UpdateHealth(5.0f, nullptr, false, true);  // limp now
    engine::Object* centre = Make("Centre");
    enemy->ExplosionCenter = centre;
    enemy->ExplosionForce = 400.0f;
    enemy->ExplosionRadius = 10.0f;
    engine::RigidBody* body = BodyOf(enemy, "Body");
    centre->transform.SetPosition(body->GetTransform().Position() + engine::Vec3(-1.0f, 0, 0));
    Float(enemy);
    Step();
    enemy->UpdateHealth(1.0f, nullptr, false, true);
    Step();
    EXPECT_GT(body->Velocity().x, 0.5f);  // away from the centre, on its left
    EXPECT_NEAR(body->Velocity().y, 0.0f, 0.3f);
}

TEST_F(EnemyScriptTest, AnArrowInTheHeadPushesFromBelowIt) {
    struct Case {
        bool head;
        bool level;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.head ? "head" : "not head");
        EnemyScript* enemy = Started(engine::Vec3(0.0f, 0.0f, c.head ? 0.0f : 20.0f));
        enemy->Health = 1.0f;
        enemy->UpdateHealth(5.0f, nullptr, false, true);
        enemy->ExplosionForce = 400.0f;
        enemy->ExplosionRadius = 10.0f;
        engine::RigidBody* body = BodyOf(enemy, "Body");
        // Level with the body once lowered by 0.8; above it otherwise.
        engine::Object* arrow =
            MakeArrow(1.0f, body->GetTransform().Position() + engine::Vec3(-1.0f, 0.8f, 0.0f));
        Float(enemy);
        Step();
        enemy->UpdateHealth(1.0f, arrow, c.head, true);
        Step();
        // The push's slope: level from the lowered centre, downwards from above.
        engine::Vec3 velocity = body->Velocity();
        ASSERT_GT(velocity.x, 0.5f);
        if (c.level) {
            EXPECT_LT(std::fabs(velocity.y / velocity.x), 0.15f);
        } else {
            EXPECT_LT(velocity.y / velocity.x, -0.5f);
        }
    }
}

TEST_F(EnemyScriptTest, AStandingEnemyAttacksAfterItsDelayWithoutRunningOrTurning) {
    EnemyScript* enemy = Started();
    enemy->Standing = true;
    enemy->DelayStanding = 0.5f;  // 32 frames
    engine::Quat facing = enemy->GetTransform().Rotation();
    enemy->Run();
    enemy->SetPlayer(MakePlayer({5.0f, 0.0f, 5.0f}));
    engine::Animator* animator = enemy->EnemyAnimator.Get();
    Step(31);
    EXPECT_FALSE(animator->GetBool("TakeOut"));
    Step(1);
    EXPECT_TRUE(animator->GetBool("TakeOut"));
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_FALSE(enemy->isRunning);
    Step(64);
    EXPECT_EQ(enemy->GetTransform().Position(), engine::Vec3(0.0f));
    EXPECT_EQ(enemy->GetTransform().Rotation(), facing);
}

TEST_F(EnemyScriptTest, RunningStopsAtPlayerRadiusOnlyWhenSliceable) {
    struct Case {
        bool sliceable;
        float time_scale;
        float z_after_one_second;
        bool stops;
    };
    const Case cases[] = {
        {false, 1.0f, 2.0f, false},
        {false, 0.5f, 1.0f, false},
        {true, 1.0f, 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.sliceable ? "sliceable" : "plain") << " at " << c.time_scale);
        GameManager::TimeScale = c.time_scale;
        EnemyScript* enemy = AddEnemy(MakeStage());
        if (c.sliceable) enemy->GetObject().AddComponent<engine::CharacterSlicer>();
        enemy->Sliceable = c.sliceable;
        enemy->Speed = 1.1f;  // 2 units per second with the base speed
        enemy->PlayerRadius = 7.0f;
        enemy->Shooting = false;
        Step();
        enemy->Run();
        // The player stands above: the enemy turns towards it but stays upright.
        enemy->SetPlayer(MakePlayer({0.0f, 3.0f, 10.0f}));
        Step(64);
        engine::Vec3 position = enemy->GetTransform().Position();
        EXPECT_NEAR(position.z, c.z_after_one_second, 0.05f);
        EXPECT_NEAR(position.y, 0.0f, 1e-4f);
        EXPECT_NEAR(enemy->GetTransform().EulerAngles().x, 0.0f, 1e-3f);
        Step(static_cast<int>(128 / c.time_scale));
        EXPECT_EQ(enemy->isRunning, !c.stops);
        EXPECT_EQ(enemy->EnemyAnimator->GetBool("Punch"), c.stops);
        // Within 7 of the player 3 above at z = 10 from z = 10 - sqrt(40) on.
        if (c.stops) {
            EXPECT_NEAR(enemy->GetTransform().Position().z, 3.675f, 0.05f);
        } else {
            EXPECT_GT(enemy->GetTransform().Position().z, 4.0f);
        }
        GameManager::TimeScale = 1.0f;
    }
}

// The character's reach stops a runner wherever it comes from, front, side,
// slant or behind, with its head well clear of the camera; from the front it
// stands where the player's shots meet it, on the screen.
TEST_F(EnemyScriptTest, TheCharactersReachStopsARunnerClearOfTheCameraFromEverySide) {
    engine::TemplateRef character = content_->LoadTemplate("templates/player.json", problems_);
    ASSERT_NE(character, nullptr) << testing::PrintToString(problems_.Formatted());
    engine::Object* player = World().Instantiate(*character, nullptr);
    engine::Object* camera = player->FindChild("Camera");
    ASSERT_NE(camera, nullptr);
    Step();
    for (float degrees : {0.0f, 20.0f, 45.0f, 90.0f, 135.0f, 180.0f, -70.0f}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees off the character's forward");
        const float radians = glm::radians(degrees);
        const engine::Vec3 from = engine::Vec3(std::sin(radians), 0.0f, std::cos(radians)) * 9.0f;
        EnemyScript* runner = AddEnemy(MakeStage(), from, "templates/enemies/runner.json");
        Step();
        runner->SetPlayer(player);
        runner->Run();
        for (int frame = 0; frame < 64 * 6 && runner->isRunning; ++frame)
            Step();
        EXPECT_FALSE(runner->isRunning);
        engine::Vec3 head = runner->GetObject().FindChild("Body/Head")->transform.Position();
        EXPECT_GT(glm::distance(head, camera->transform.Position()), 1.6f);
        if (degrees == 0.0f) {
            EXPECT_LT(glm::distance(head, camera->transform.Position()),
                      3.0f);  // in reach of shots
        }
        World().Destroy(&runner->GetObject());
        Step();
    }
}

TEST_F(EnemyScriptTest, TheGunCycleFollowsTheClipsEvents) {
    EnemyScript* enemy = AddEnemy(MakeStage());
    auto* recorder = enemy->GetObject().AddComponent<CycleRecorder>();
    enemy->Standing = true;
    enemy->DelayStanding = 0.0f;
    enemy->ShootingPeriod = 0.75f;
    Step();
    EXPECT_FALSE(enemy->GunObject->ActiveSelf());
    enemy->Run();
    Step(64 * 4);
    std::vector<std::string> names = recorder->Names();
    ASSERT_GE(names.size(), 8u);
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 8),
                testing::ElementsAre("Attack", "ShowGun", "PlayerReloadSound", "Shoot",
                                     "ShootParticle", "HasShot", "ShootParticle", "HasShot"));
    int particles = static_cast<int>(std::count(names.begin(), names.end(), "ShootParticle"));
    EXPECT_EQ(shots_, particles);
    EXPECT_GE(particles, 3);
    // Each shot after the first starts ShootingPeriod after the end of the one before.
    for (std::size_t i = 1; i < recorder->calls.size(); ++i) {
        if (recorder->calls[i].operation != "ShootParticle" ||
            recorder->calls[i - 1].operation != "HasShot")
            continue;
        double gap = recorder->calls[i].time - recorder->calls[i - 1].time;
        EXPECT_GE(gap, 0.75);
        EXPECT_LE(gap, 0.75 + 0.1);
    }
    EXPECT_TRUE(enemy->GunObject->ActiveSelf());
    EXPECT_TRUE(enemy->MuzzleFlash->ActiveSelf());
    EXPECT_TRUE(enemy->isAttacking);
}

// Carried off by an arrow, a dead enemy keeps its animation until it is pinned.
TEST_F(EnemyScriptTest, ADeadEnemyStillAnimatedShootsNoMore) {
    EnemyScript* enemy = AddEnemy(MakeStage());
    auto* recorder = enemy->GetObject().AddComponent<CycleRecorder>();
    enemy->Standing = true;
    enemy->ShootingPeriod = 0.25f;
    Step();
    enemy->Run();
    Step(64 * 2);
    ASSERT_GE(shots_, 1);
    enemy->Health = 1.0f;
    enemy->UpdateHealth(EnemyLimb::kCarryDamage, nullptr, false, false);
    ASSERT_FALSE(enemy->Ragdoll->IsRagdoll());
    int shots = shots_;
    std::size_t calls = recorder->calls.size();
    Step(64 * 2);
    EXPECT_GT(recorder->calls.size(), calls);  // the shots still play...
    EXPECT_EQ(shots_, shots);                  // ...but hit nobody
    EXPECT_FALSE(enemy->MuzzleFlashParticle->IsEmitting());
}

TEST_F(EnemyScriptTest, APunchHurtsOncePerBlow) {
    EnemyScript* enemy = Started();
    auto* recorder = enemy->GetObject().AddComponent<CycleRecorder>();
    enemy->Shooting = false;
    enemy->Run();
    enemy->TakeOutGun();  // as a limb meeting the player does
    Step(64 * 2);
    EXPECT_TRUE(enemy->EnemyAnimator->IsInState("punch"));
    EXPECT_THAT(recorder->Names(), testing::Contains("Attack"));
    EXPECT_THAT(recorder->Names(), testing::Not(testing::Contains("ShowGun")));
    EXPECT_EQ(shots_, 2);  // blows at 0.45 s and 1.35 s
    EXPECT_FALSE(enemy->GunObject->ActiveSelf());
}

// A cut is noticed by the Animator being gone. A sliceable enemy killed by damage
// converts itself, so it is removed twice: at death and by the cut steps.
TEST_F(EnemyScriptTest, ASliceableEnemyKilledByDamageIsCutOnceItsAnimatorIsGone) {
    engine::Object* stage = MakeRoute();
    EnemyScript* enemy = AddEnemy(stage);
    enemy->GetObject().AddComponent<engine::CharacterSlicer>();
    enemy->Sliceable = true;
    enemy->Standing = true;
    enemy->DelayStanding = 100.0f;
    StartRoute();
    engine::Object* centre = Make("Centre");
    centre->transform.SetPosition(enemy->GetTransform().Position() + engine::Vec3(-2, 1, 0));
    enemy->ExplosionCenter = centre;
    enemy->ExplosionForce = 400.0f;
    enemy->ExplosionRadius = 10.0f;
    enemy->Health = 1.0f;
    enemy->UpdateHealth(5.0f, nullptr, false, true);
    EXPECT_FALSE(enemy->HasBeenSliced);
    EXPECT_EQ(enemy->RunningRoutineCount(), 1u);  // the standing delay
    for (engine::RigidBody* body : enemy->Ragdoll->Bodies())
        body->UseGravity = false;
    // Killed between frames: the Animator goes at the end of the next one, and
    // the frame after that finds it gone.
    Step();
    EXPECT_FALSE(enemy->HasBeenSliced);
    EXPECT_FALSE(enemy->EnemyAnimator);
    Step();
    EXPECT_TRUE(enemy->HasBeenSliced);
    EXPECT_EQ(enemy->SlicedLimbs.size(), 6u);
    EXPECT_EQ(enemy->RunningRoutineCount(), 0u);
    Step();
    EXPECT_EQ(completions_, 2);
    EXPECT_GT(BodyOf(enemy, "Body")->Velocity().x, 0.5f);  // pushed from the centre
    enemy->HasShot();                                      // after a cut: no further shot
    EXPECT_EQ(enemy->RunningRoutineCount(), 0u);
    Step(64);
    EXPECT_EQ(completions_, 2);  // the cut steps run once
}

TEST_F(EnemyScriptTest, AnEnemyWithoutAnAnimatorCountsAsCutOnItsFirstFrame) {
    engine::Object* stage = MakeStage();
    stage->SetActive(false);
    EnemyScript* enemy = AddEnemy(stage);
    World().Destroy(enemy->GetObject().GetComponent<engine::Animator>());
    Step();
    stage->SetActive(true);
    Step();
    EXPECT_TRUE(enemy->HasBeenSliced);
    EXPECT_TRUE(enemy->Stage->Enemies.empty());
    enemy->TakeOutGun();  // nothing to drive: nothing happens
    enemy->Run();
    EXPECT_TRUE(enemy->isRunning);
    engine::Vec3 place = enemy->GetTransform().Position();
    enemy->SetPlayer(MakePlayer({0.0f, 0.0f, 10.0f}));
    Step(10);
    EXPECT_EQ(enemy->GetTransform().Position(), place);  // a cut enemy no longer pursues
}

TEST_F(EnemyScriptTest, LegsAreJoinedToThePelvisAfterACut) {
    EnemyScript* enemy = AddEnemy(MakeStage());
    enemy->GetObject().AddComponent<engine::CharacterSlicer>();
    enemy->Sliceable = true;
    Step();
    ASSERT_TRUE(enemy->Legs);
    engine::Object* left = enemy->GetObject().FindChild("LeftLeg");
    engine::Object* right = enemy->GetObject().FindChild("RightLeg");
    World().Destroy(right);  // a leg gone meanwhile is skipped
    std::size_t joints_before = left->GetComponents<engine::CharacterJoint>().size();
    engine::Object* stump = Make("Stump", &enemy->GetObject());  // a leg without a body
    enemy->Legs->Legs.emplace_back(stump);
    Step();
    enemy->GetObject().GetComponent<engine::CharacterSlicer>()->ConvertToRagdoll();
    Step(2);
    ASSERT_TRUE(enemy->HasBeenSliced);
    std::vector<engine::CharacterJoint*> joints = left->GetComponents<engine::CharacterJoint>();
    ASSERT_EQ(joints.size(), joints_before + 1);
    EXPECT_EQ(joints.back()->ConnectedBody.Get(), enemy->Legs->Pelvis.Get());
    EXPECT_TRUE(stump->GetComponents<engine::CharacterJoint>().empty());
}

TEST_F(EnemyScriptTest, SoundsFollowTheTimeScaleAndTheClipsAsked) {
    EnemyScript* enemy = Started();
    GameManager::TimeScale = 0.5f;
    Step();
    EXPECT_FLOAT_EQ(enemy->Source->Pitch, 0.5f);
    EXPECT_FLOAT_EQ(enemy->EnemyAnimator->Speed, 0.5f);
    GameManager::TimeScale = 1.0f;
    enemy->HitSound.clear();
    int sounds = HitSounds(enemy);
    enemy->UpdateHealth(1.0f, nullptr, false, true);  // silent, not an error
    EXPECT_EQ(HitSounds(enemy), sounds);
    enemy->GunSound.clear();
    enemy->ShootParticle();  // a punch without a sound still lands
    EXPECT_EQ(shots_, 1);
}

}  // namespace
}  // namespace game_test
