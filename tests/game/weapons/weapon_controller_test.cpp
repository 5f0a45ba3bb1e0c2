// The weapon controller: the two-index pool rule, automatic fire timing, shot
// refusal, status changes, arrow and disc shots, and the ToggleArrow event.

#include "game/weapons/weapon_controller.hpp"

#include <map>
#include <numeric>

#include "controller_fixture.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/bullet_script.hpp"

namespace game_test {
namespace {

TEST_F(ControllerTest, PoolOfFiveFiresFourSlotsAndResetsAllButTheLast) {
    Begin(Weapon(WeaponType::Bullet, 5));
    ASSERT_EQ(controller_->Bullets.size(), 4u);
    // Each pair is the slot fired and the slot switched off, with -1 for none. Shots 1 to 4 use
    // fresh slots. From shot 5 on, each slot is switched off just before it is fired again, except
    // slot 3, the last one: shot 8 reuses it without a reset. Shot 9 starts the round again.
    const std::pair<int, int> expected[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {0, 0},
                                            {1, 1},  {2, 2},  {3, -1}, {0, 0}};
    for (std::size_t shot = 0; shot < std::size(expected); ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot + 1));
        EXPECT_EQ(TapAndSee(), expected[shot]);
    }
    EXPECT_EQ(shots_, 9);
}

// Twenty projectiles and a threshold of 5: the recycle index trails the fire
// index once it has passed 5, and wraps to 0 on its own.
TEST_F(ControllerTest, TrailingRecycleOverTwentyWithThresholdFive) {
    Begin(Weapon(WeaponType::Bullet, 21));
    ASSERT_EQ(controller_->Bullets.size(), 20u);
    // Lowered only after the pool is built, so the threshold and the number of projectiles differ
    // and the two indices can be told apart.
    controller_->AmmoPool = 5;
    // The recycle index runs six slots behind the fire index: shot 7 fires 6 and resets 0, shot 20
    // fires 19 and resets 13, and shot 21 wraps to slot 0 and resets 14. At shot 26 the trailing
    // index has reached 19, the last slot, which is not reset. Shot 27 begins again with 0.
    const std::map<int, std::pair<int, int>> expected = {
        {1, {0, -1}},  {6, {5, -1}},  {7, {6, 0}}, {20, {19, 13}},
        {21, {0, 14}}, {26, {5, -1}}, {27, {6, 0}}};
    // Every shot has to be fired, though only seven are compared, because each one moves the
    // indices on.
    for (int shot = 1; shot <= 27; ++shot) {
        auto seen = TapAndSee();
        if (auto it = expected.find(shot); it != expected.end()) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            EXPECT_EQ(seen, it->second);
        }
    }
}

TEST_F(ControllerTest, FiredBulletLeavesTheMuzzleAlongTheHandsForwardAxis) {
    Begin(Weapon(WeaponType::Bullet, 3));
    // A yaw of 90 degrees turns the forward axis from +Z to +X. Tap still passes {0, 0, 1} to
    // Shoot, so the expected velocity of (30, 0, 0) shows that the hand's rotation sets the
    // direction, not the argument. The 30 is the fixture's AmmoSpeed.
    hand_->transform.SetRotation(engine::FromEuler({0, 90, 0}));
    Tap();
    engine::Object* bullet = controller_->Bullets[0].Get();
    auto* body = bullet->GetComponent<engine::RigidBody>();
    EXPECT_FALSE(body->IsKinematic);
    EXPECT_EQ(body->CollisionDetectionMode, engine::CollisionDetection::Continuous);
    EXPECT_LT(glm::distance(body->Velocity(), engine::Vec3(30, 0, 0)), 1e-3f);
    EXPECT_TRUE(bullet->GetComponent<BulletScript>()->RotationStabilized);
}

TEST_F(ControllerTest, ShootIsRefusedWhileShooting) {
    Begin(Weapon(WeaponType::Bullet, 5));
    controller_->Shoot({0, 0, 1});
    // Refused, because the first call left the controller shooting. Run opens it again, which is
    // why the third call counts.
    controller_->Shoot({0, 0, 1});
    EXPECT_EQ(shots_, 1);
    controller_->Run();
    controller_->Shoot({0, 0, 1});
    EXPECT_EQ(shots_, 2);
}

TEST_F(ControllerTest, EmptyPoolOrMissingMuzzleFiresNothing) {
    struct Case {
        const char* trace;
        int32_t pool;
        bool muzzle;
    };
    // Pool 1 builds no projectile, and zero or a negative setting must not build one either. The
    // last row has rounds enough, so only the missing muzzle can stop it.
    const Case cases[] = {{"pool 1", 1, true},
                          {"pool 0", 0, true},
                          {"pool -3", -3, true},
                          {"no WeaponModel", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        auto weapon = Weapon(WeaponType::Bullet, c.pool);
        if (!c.muzzle) {
            auto bare = World().CreateTemplate("Bare Model");
            weapon->WeaponModel = bare;
        }
        controller_->ChangeCurrentWeapon(weapon);
        shots_ = 0;
        // Taken after the weapon change, so it checks that firing does not grow the pool, not how
        // many projectiles the change added.
        std::size_t pool_before = controller_->Bullets.size();
        Tap();
        controller_->ShootAuto();
        Step(3);
        // Ends the held fire so that it does not run on into the next case.
        controller_->AutomaticShooting = false;
        EXPECT_EQ(shots_, 0);
        EXPECT_EQ(controller_->Bullets.size(), pool_before);
    }
}

TEST_F(ControllerTest, SecondWeaponAppendsToThePoolAndFiringContinues) {
    Begin(Weapon(WeaponType::Bullet, 4));
    EXPECT_EQ(TapAndSee().first, 0);
    EXPECT_EQ(TapAndSee().first, 1);
    controller_->ChangeCurrentWeapon(Weapon(WeaponType::Bullet, 3));
    // The appended rounds still carry the probe's default slot of -1, as Begin numbered only those
    // of the first weapon.
    NumberSlots();
    ASSERT_EQ(controller_->Bullets.size(), 5u);
    // Pool 4 gives slots 0 to 2 and pool 3 adds 3 and 4. The fire index keeps its place across the
    // change, so firing goes on at 2, runs through the new slots and then wraps to 0.
    const int expected[] = {2, 3, 4, 0};
    for (int slot : expected)
        EXPECT_EQ(TapAndSee().first, slot);
}

TEST_F(ControllerTest, MuzzleFlashOnlyForPooledSingleShots) {
    struct Case {
        WeaponType type;
        bool flash;
    };
    const Case cases[] = {
        {WeaponType::Bullet, true}, {WeaponType::SlicingArrow, true}, {WeaponType::Disc, false}};
    Begin(Weapon(WeaponType::Bullet, 3));
    engine::Object* flash = level_->FindChild("Flash");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Switched off first, so a flash left on by the previous case cannot pass for this one.
        flash->SetActive(false);
        controller_->ChangeCurrentWeapon(Weapon(c.type, 3));
        Step();
        Tap();
        EXPECT_EQ(flash->ActiveSelf(), c.flash);
    }
}

class ArrowShotTest : public ControllerTest {
  protected:
    // Plain static functions, so the case table can hold them as function pointers. A null pointer
    // in the table becomes an empty std::function, and Weapon then adds nothing to the model.
    static void WithCrossbow(engine::Object& model) { model.AddComponent<CrossbowAnimation>(); }
    static void WithBow(engine::Object& model) { model.AddComponent<BowAnimation>(); }
    static void WithBoth(engine::Object& model) {
        WithCrossbow(model);
        WithBow(model);
    }
};

TEST_F(ArrowShotTest, ArrowsComeFromEachAnimationThatIsNotReloading) {
    struct Case {
        const char* trace;
        void (*model)(engine::Object&);
        bool reloading;
        int arrows;
    };
    // Each animation that is ready sends its own arrow, so a model with both fires two on one tap.
    const Case cases[] = {
        {"crossbow", WithCrossbow, false, 1},
        {"bow", WithBow, false, 1},
        {"both", WithBoth, false, 2},
        {"neither", nullptr, false, 0},
        {"crossbow reloading", WithCrossbow, true, 0},
        {"both reloading", WithBoth, true, 0},
    };
    Begin(Weapon(WeaponType::Bullet, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        controller_->ChangeCurrentWeapon(Weapon(WeaponType::Arrow, 1, c.model));
        Step();  // the previous model goes at the end of the frame
        engine::Object* model = controller_->CurrentWeaponObject.Get();
        // Written for true and false alike, so the case does not depend on the state in which the
        // animation started.
        if (auto* crossbow = model->GetComponent<CrossbowAnimation>())
            crossbow->Reloading = c.reloading;
        if (auto* bow = model->GetComponent<BowAnimation>()) bow->Reloading = c.reloading;
        // Arrows from earlier cases may still be in the world, so only the difference is compared.
        int before = ArrowCount();
        shots_ = 0;
        Tap();
        EXPECT_EQ(ArrowCount() - before, c.arrows);
        EXPECT_EQ(shots_, c.arrows);
        EXPECT_FALSE(controller_->Shooting);
    }
}

TEST_F(ArrowShotTest, ArrowLeavesTheMuzzleKinematicAndLaunched) {
    Begin(Weapon(WeaponType::Arrow, 1, WithCrossbow));
    // A yaw of -90 degrees turns forward to -X, the direction checked below.
    hand_->transform.SetRotation(engine::FromEuler({0, -90, 0}));
    Tap();
    engine::Object* arrow = controller_->CurrentArrow.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Parent(), nullptr);
    // Kinematic, because ArrowScript moves a launched arrow itself, whereas a pooled bullet is
    // carried by its body's velocity.
    EXPECT_TRUE(arrow->GetComponent<engine::RigidBody>()->IsKinematic);
    auto* script = arrow->GetComponent<ArrowScript>();
    EXPECT_TRUE(script->flying);
    EXPECT_FLOAT_EQ(script->ArrowSpeed, 30.0f);
    EXPECT_LT(glm::distance(arrow->transform.Forward(), engine::Vec3(-1, 0, 0)), 1e-4f);
    EXPECT_LT(glm::distance(arrow->transform.Position(), controller_->Muzzle->transform.Position()),
              1e-4f);
}

// The model has neither a bow nor a crossbow, and no frame passes between the taps: unlike arrows,
// discs do not wait for a reload.
TEST_F(ArrowShotTest, DiscsAlwaysThrow) {
    Begin(Weapon(WeaponType::Disc, 1));
    for (int i = 0; i < 3; ++i)
        Tap();
    EXPECT_EQ(ArrowCount(), 3);
}

TEST_F(ControllerTest, ToggleArrowOnlyForWeaponsWithAnArrowCopy) {
    std::vector<const engine::ObjectTemplate*> heard;
    // Added before Begin, so an event for the default weapon would be recorded as well. Of the
    // three weapon changes only the middle one may add an entry.
    WeaponController::ToggleArrow.Add(
        [&](engine::TemplateRef dummy) { heard.push_back(dummy.get()); });
    auto plain = Weapon(WeaponType::Bullet, 3);
    auto with_dummy = Weapon(WeaponType::Arrow, 1);
    with_dummy->ArrowDummy = World().CreateTemplate("Dummy");
    Begin(plain);
    controller_->ChangeCurrentWeapon(with_dummy);
    controller_->ChangeCurrentWeapon(plain);
    EXPECT_EQ(heard, std::vector<const engine::ObjectTemplate*>{with_dummy->ArrowDummy.get()});
}

TEST_F(ControllerTest, LeavingPlayingStopsAutomaticFire) {
    struct Case {
        GameStatus status;
        bool still_firing;
    };
    const Case cases[] = {{GameStatus::pause, false},
                          {GameStatus::win, false},
                          {GameStatus::gameover, false},
                          {GameStatus::playing, true}};
    Begin(Weapon(WeaponType::Bullet, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(GameStatusName(c.status));
        // The previous case may have left another status, so each one starts from playing.
        GameManager::ChangeGameStatus(GameStatus::playing);
        controller_->ShootAuto();
        Step();
        GameManager::ChangeGameStatus(c.status);
        EXPECT_EQ(controller_->AutomaticShooting, c.still_firing);
        // Leaving playing clears only the automatic flag. Shooting stays set until StopShooting,
        // which is why both are cleared by hand before the next case.
        EXPECT_TRUE(controller_->Shooting);
        controller_->AutomaticShooting = false;
        controller_->StopShooting();
        Step();
    }
}

// Frames of 0.25 s at 120 per minute (period 0.5 s): shots come 0.5 s, then
// every 0.75 s apart; what is left of time_passed opens the next burst.
class AutomaticFireTest : public ControllerTest {
  protected:
    // 0.25 has an exact binary form, so the summed times are exact and a total equal to the period
    // can be told from one beyond it.
    AutomaticFireTest() : ControllerTest(0.25) {}

    // Renews the hold before each frame, as a finger kept down would, and returns the shots of
    // each frame.
    std::vector<int> Hold(int frames) {
        std::vector<int> per_frame;
        for (int i = 0; i < frames; ++i) {
            int before = shots_;
            controller_->ShootAuto();
            Step();
            per_frame.push_back(shots_ - before);
        }
        controller_->AutomaticShooting = false;
        return per_frame;
    }
};

TEST_F(AutomaticFireTest, OpeningShotStrictPeriodAndCarriedTime) {
    auto weapon = Weapon(WeaponType::Bullet, 40);
    weapon->BulletsPerMinute = 120;
    Begin(weapon);
    // The first frame fires the opening shot and counts 0.25 s. Frame 2 reaches 0.5 s, which is
    // not more than the period, so the next shot waits for 0.75 s in frame 3. The time then
    // restarts from 0, giving shots in frames 6 and 9. Frames 10 and 11 leave 0.5 s over.
    EXPECT_EQ(Hold(11), (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    Step();  // released: the next hold opens with a shot
    EXPECT_FLOAT_EQ(controller_->time_passed, 0.5f);
    // The opening shot comes first, and the carried 0.5 s plus this frame's 0.25 s passes the
    // period, so a second shot falls in the same frame.
    EXPECT_EQ(Hold(4), (std::vector<int>{2, 0, 0, 1}));
}

TEST_F(AutomaticFireTest, ZeroPerMinuteFiresTheOpeningShotOnly) {
    auto weapon = Weapon(WeaponType::Bullet, 10);
    weapon->BulletsPerMinute = 0;
    Begin(weapon);
    // 20 frames are 5 s, long enough to show that no further shot follows at a rate of zero.
    std::vector<int> shots = Hold(20);
    EXPECT_EQ(std::accumulate(shots.begin(), shots.end(), 0), 1);
}

TEST_F(ControllerTest, SustainedAutomaticFireCreatesNoObjects) {
    Begin(Weapon(WeaponType::Bullet, 12));
    // Counted once the pool exists. The 43 shots go round its 11 slots almost four times, so an
    // object created per shot would show up.
    int objects = CountObjects();
    for (int frame = 0; frame < 300; ++frame) {
        controller_->ShootAuto();
        Step();
    }
    // 0.1 s between shots is 6.4 frames of 1/64 s, rounded up to 7: 1 + 300 / 7.
    EXPECT_EQ(shots_, 43);
    EXPECT_EQ(CountObjects(), objects);
}

// A pooled slicing arrow that stuck flies again when its slot fires it: it
// leaves its wall spot from the muzzle with the tag "Arrow" and can stick again
// at a new spot, its impact heard again.
TEST_F(ControllerTest, AStuckPooledSlicingArrowFliesAgainWhenItsSlotFires) {
    auto weapon = Weapon(WeaponType::SlicingArrow, 3);
    // The fixture gives this type bullet rounds, so they are replaced with arrows that can stick.
    weapon->Ammo = ArrowAmmo();
    weapon->Ammo->Root().GetComponent<engine::RigidBody>()->UseGravity = false;
    weapon->Ammo->Root().AddComponent<SlotProbe>();  // the fixture numbers the slots
    Begin(weapon);
    ASSERT_EQ(controller_->Bullets.size(), 2u);
    int impacts = 0;
    engine::HandlerId counting = ArrowScript::ArrowImpact.Add([&] { ++impacts; });
    engine::Object* wall = Make("Wall");
    wall->SetTag("Wall");
    wall->transform.SetPosition({0, 0, 100});  // out of reach: only the hooks below stick
    auto* wall_box = wall->AddComponent<engine::BoxCollider>();
    Tap();
    engine::Object* arrow = controller_->Bullets[0].Get();
    auto* script = arrow->GetComponent<ArrowScript>();
    EXPECT_FALSE(script->flying);  // flown by physics, not launched
    // Four frames at speed 30 cover about 1.9 units, well clear of the muzzle.
    Step(4);
    engine::ComponentHooks::TriggerEnter(*script, *wall_box);
    // Kept as a copy, because the arrow moves on when its slot fires again.
    const engine::Vec3 spot = arrow->transform.Position();
    ASSERT_GT(glm::distance(spot, controller_->Muzzle->transform.Position()), 0.5f);
    ASSERT_TRUE(script->stuck);
    EXPECT_TRUE(arrow->CompareTag(engine::kUntagged));

    Tap();  // slot 1
    controller_->GetTransform().SetRotation(engine::FromEuler({0, 30, 0}));
    Tap();  // slot 0 again, the stuck arrow, on another line
    EXPECT_FALSE(script->stuck);
    EXPECT_TRUE(arrow->CompareTag("Arrow"));
    const engine::Vec3 muzzle = controller_->Muzzle->transform.Position();
    EXPECT_LT(glm::distance(arrow->transform.Position(), muzzle), 1e-4f);
    Step(4);
    EXPECT_GT(glm::distance(arrow->transform.Position(), muzzle), 0.5f);  // flying, not held
    EXPECT_GT(glm::distance(arrow->transform.Position(), spot), 0.5f);
    engine::ComponentHooks::TriggerEnter(*script, *wall_box);
    const engine::Vec3 second_spot = arrow->transform.Position();
    EXPECT_TRUE(script->stuck);
    // An arrow still in flight would cover about 1.4 units in these three frames, so staying put
    // shows that it is held.
    Step(3);
    EXPECT_LT(glm::distance(arrow->transform.Position(), second_spot), 1e-4f);
    EXPECT_EQ(impacts, 2);
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    ArrowScript::ArrowImpact.Remove(counting);
}

}  // namespace
}  // namespace game_test
