// The per-weapon firing component and its magazine: how they differ from the
// weapon controller (path by flags, the weapon's own animator, the muzzle flash
// for discs, the pool from the magazine's children with its own threshold), and
// what they share with it (shot refusal, status changes, the pool rule).

#include "game/weapons/weapon_script.hpp"

#include <map>
#include <string>
#include <utility>

#include "controller_fixture.hpp"
#include "engine/animation/animation_controller.hpp"

namespace game_test {
namespace {

// Drives a WeaponScript and its MagazineScript in a small built scene and checks which path a shot
// takes, what the animators and flash show, and which pool slots switch on and off. The
// constructor wires everything under an inactive level, and Begin sets the magazine and threshold
// before activating it, so tests call Begin before the first shot. Shots are then observed through
// two event counters, the SlotProbe journal and the state of the objects themselves. The last
// tests vary the magazine: some build rigs of their own, and one runs it with no weapon at all.
class WeaponScriptTest : public WeaponsWorld {
  protected:
    WeaponScriptTest() {
        MakeGameManager();
        WeaponScript::WeaponShot.Add([this] { ++shots_; });
        WeaponController::WeaponShot.Add([this] { ++controller_shots_; });
        level_ = Make("Level");
        // Inactive while it is being wired: the magazine fills only once, at its start, so Bullet
        // and Size have to be set before the level becomes active.
        level_->SetActive(false);
        engine::Object* weapon = Make("Weapon", level_);
        weapon->transform.SetPosition({0, 1, 0});
        script_ = weapon->AddComponent<WeaponScript>();
        script_->Muzzle = Make("Muzzle", weapon);
        script_->Muzzle->transform.SetLocalPosition({0, 0, 0.5f});
        script_->WeaponAnimator = AddAnimator(*weapon, {"shoot", "idle", "run"});
        script_->HandAnimator = AddAnimator(*Make("Hand", level_), {"Throw", "Idle"});
        flash_ = Make("Flash", level_);
        Make("Flash Effect", flash_)->AddComponent<engine::ParticleEffect>()->PlayOnEnable = false;
        flash_->SetActive(false);
        script_->MuzzleFlash = flash_;
        magazine_ = Make("Magazine", level_);
        script_->Magazine = magazine_;
        mag_ = magazine_->AddComponent<MagazineScript>();
        // The two speeds differ so that a test can tell which one a projectile was given.
        script_->BulletSpeed = 30.0f;
        script_->ArrowSpeed = 12.0f;
        // 600 a minute is one shot every 0.1 s, several steps apart, so a single Step in automatic
        // fire can show the opening shot alone.
        script_->BulletsPerMinute = 600.0f;
    }

    // One template serves every path: pooled bullet, arrow and disc. Gravity is off so that a
    // fired round's velocity is just its speed along the shot direction.
    engine::TemplateRef Round() {
        auto ammo = World().CreateTemplate("Round");
        engine::Object& root = ammo->Root();
        root.AddComponent<engine::RigidBody>()->UseGravity = false;
        root.AddComponent<engine::SphereCollider>()->Radius = 0.05f;
        root.AddComponent<BulletScript>();
        root.AddComponent<SlotProbe>();
        root.AddComponent<ArrowScript>();  // so that the same template also serves as a disc
        return ammo;
    }

    // Starts the scene with size - 1 pooled copies, since nothing else is placed in this magazine:
    // Begin(21, 5) gives 20 slots, Begin(1, 1) an empty pool. The slots can be numbered only after
    // the Step, once the pool exists; the numbers are what the journal reports.
    void Begin(int32_t size, int32_t threshold) {
        mag_->Bullet = Round();
        mag_->Size = size;
        script_->ActiveBullets = threshold;
        level_->SetActive(true);
        Step();
        for (std::size_t i = 0; i < script_->Bullets.size(); ++i)
            script_->Bullets[i]->GetComponent<SlotProbe>()->slot = static_cast<int32_t>(i);
    }

    // Shoot is refused while the previous shot is still held, so each tap releases at once and the
    // next one can fire.
    void Tap() {
        script_->Shoot({0, 0, 1});
        script_->StopShooting();
    }

    // Counts by the flying flag rather than by component, because pooled rounds carry an
    // ArrowScript too.
    int Flying() {
        int count = 0;
        for (ArrowScript* arrow : World().FindAll<ArrowScript>())
            count += arrow->flying ? 1 : 0;
        return count;
    }

    engine::Object* level_ = nullptr;
    engine::Object* flash_ = nullptr;
    engine::Object* magazine_ = nullptr;
    WeaponScript* script_ = nullptr;
    MagazineScript* mag_ = nullptr;
    // Both events are shared by all weapons, so shots_ also counts shots from rigs that a test
    // builds itself. controller_shots_ is there to stay at zero, showing that this component does
    // not raise the controller's event.
    int shots_ = 0;
    int controller_shots_ = 0;
};

TEST_F(WeaponScriptTest, PathIsChosenByTheFlagsArrowFirst) {
    struct Case {
        const char* trace;
        bool arrow, disc, crossbow_reloading;
        int launched;   // new arrows or discs in flight
        bool pooled;    // a pool slot fired
        bool flash;     // the muzzle flash switched on
        bool shoot;     // "shoot" on the weapon's animator during the shot
        bool throwing;  // "Throw" on the hand
    };
    // The second row matters most: an arrow held back by a reloading crossbow launches nothing and
    // does not fall through to the pool either.
    const Case cases[] = {
        {"arrow and disc: arrow", true, true, false, 1, false, false, false, false},
        {"arrow, crossbow reloading", true, false, true, 0, false, false, false, false},
        {"disc: flash and shoot too", false, true, false, 1, false, true, true, true},
        {"neither: pooled", false, false, false, 0, true, true, true, false},
    };
    Begin(4, 4);
    auto* crossbow = Make("Crossbow")->AddComponent<CrossbowAnimation>();
    script_->Crossbow = crossbow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        script_->Arrow = c.arrow;
        script_->Disc = c.disc;
        crossbow->Reloading = c.crossbow_reloading;
        // The flash and the throw are cleared by hand because an earlier row may have left them
        // on, and the last row must show its own flash and no throw.
        flash_->SetActive(false);
        script_->HandAnimator->SetBool("Throw", false);
        // Projectiles from earlier rows may still be flying, so each row is judged by the
        // difference.
        int flying_before = Flying();
        testing_support::Journal().clear();
        script_->Shoot({0, 0, 1});
        EXPECT_EQ(Flying() - flying_before, c.launched);
        // Copies made per shot journal as slot -1; pool slots have numbers.
        bool pooled = false;
        for (const std::string& line : testing_support::Journal())
            pooled = pooled || !line.starts_with("-1");
        EXPECT_EQ(pooled, c.pooled);
        EXPECT_EQ(flash_->ActiveSelf(), c.flash);
        EXPECT_EQ(script_->WeaponAnimator->GetBool("shoot"), c.shoot);
        EXPECT_EQ(script_->HandAnimator->GetBool("Throw"), c.throwing);
        // Releases the shot; otherwise the next row's Shoot would be refused.
        script_->StopShooting();
        crossbow->Reloading = false;
    }
    EXPECT_EQ(controller_shots_, 0);
}

TEST_F(WeaponScriptTest, ArrowsAndDiscsAreCopiesOfTheMagazinesBulletAtArrowSpeed) {
    // Size 1 leaves the pool empty, so the disc must be a fresh copy of the magazine's Bullet and
    // not a slot.
    Begin(1, 1);
    script_->Disc = true;
    // A 90 degree yaw turns forward from +Z to +X while Tap still shoots along +Z, so the check on
    // Forward shows that a disc takes its facing from the weapon, not from the shot direction.
    script_->GetObject().transform.SetRotation(engine::FromEuler({0, 90, 0}));
    Tap();
    engine::Object* disc = script_->CurrentArrow.Get();
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->Name(), "Round");
    EXPECT_EQ(disc->Parent(), nullptr);
    EXPECT_TRUE(disc->GetComponent<engine::RigidBody>()->IsKinematic);
    EXPECT_FLOAT_EQ(disc->GetComponent<ArrowScript>()->ArrowSpeed, 12.0f);
    EXPECT_LT(glm::distance(disc->transform.Forward(), engine::Vec3(1, 0, 0)), 1e-4f);
    EXPECT_EQ(shots_, 1);
}

TEST_F(WeaponScriptTest, StopIdleAndRunDriveTheAnimatorOnlyWithoutArrow) {
    // Plain functions rather than member pointers in the table: GCC's vptr
    // sanitizer misreads calls through member pointers read from a const table.
    using Call = void (*)(WeaponScript&);
    const Call stop = [](WeaponScript& script) { script.StopShooting(); };
    const Call run = [](WeaponScript& script) { script.Run(); };
    const Call idle = [](WeaponScript& script) { script.Idle(); };
    struct Case {
        const char* trace;
        Call call;
        bool arrow;
        std::vector<bool> shoot_idle_run;  // after the call, from all three on
        bool still_shooting;
    };
    // Every flag starts on, so a row shows only what a call clears; a flag it switches on looks
    // the same as one left alone. With an arrow the animator stays untouched, yet StopShooting
    // still ends the shooting state, while Idle keeps it in both cases.
    const Case cases[] = {
        {"StopShooting", stop, false, {false, true, true}, false},
        {"Run", run, false, {false, true, true}, false},
        {"Idle", idle, false, {false, true, false}, true},
        {"StopShooting, arrow", stop, true, {true, true, true}, false},
        {"Idle, arrow", idle, true, {true, true, true}, true},
    };
    Begin(1, 1);
    engine::Animator* animator = script_->WeaponAnimator.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        script_->Arrow = c.arrow;
        for (const char* name : {"shoot", "idle", "run"})
            animator->SetBool(name, true);
        script_->Shooting = true;
        c.call(*script_);
        EXPECT_EQ((std::vector<bool>{animator->GetBool("shoot"), animator->GetBool("idle"),
                                     animator->GetBool("run")}),
                  c.shoot_idle_run);
        EXPECT_EQ(script_->Shooting, c.still_shooting);
    }
}

TEST_F(WeaponScriptTest, ShootIsRefusedWhileShootingAndLeavingPlayingStopsAutomaticFire) {
    Begin(10, 9);
    script_->Shoot({0, 0, 1});
    script_->Shoot({0, 0, 1});
    EXPECT_EQ(shots_, 1);
    script_->StopShooting();
    for (GameStatus status : {GameStatus::pause, GameStatus::win, GameStatus::gameover}) {
        SCOPED_TRACE(GameStatusName(status));
        GameManager::ChangeGameStatus(GameStatus::playing);
        script_->ShootAuto();
        // Read after ShootAuto and before the Step, so the opening shot is expected during the
        // frame update and not inside the call.
        int before = shots_;
        Step();
        EXPECT_EQ(shots_, before + 1);  // the opening shot
        GameManager::ChangeGameStatus(status);
        EXPECT_FALSE(script_->AutomaticShooting);
        before = shots_;
        // Twenty steps last about 0.31 s, long enough for three more shots at 0.1 s apart had the
        // fire gone on.
        Step(20);
        EXPECT_EQ(shots_, before);
    }
    EXPECT_EQ(controller_shots_, 0);
}

// Magazines of every size: Size - 1 copies next to what was placed there. Each
// case is a rig of its own, since a magazine fills once, when its scene starts.
TEST_F(WeaponScriptTest, PoolIsEveryChildOfTheMagazine) {
    struct Case {
        int32_t size;
        int placed;
        std::size_t pool;
    };
    // Size - 1 copies are added to the placed children, and sizes of 1 or less add none: {5, 1}
    // gives 4 + 1 = 5, {-2, 2} just the 2 placed.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {-2, 2, 2}, {1, 2, 2}, {2, 0, 1}, {5, 1, 5}};
    engine::TemplateRef round = Round();
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", placed " + std::to_string(c.placed));
        engine::Object* rig = Make("Rig");
        rig->SetActive(false);
        auto* script = rig->AddComponent<WeaponScript>();
        script->Muzzle = Make("Muzzle", rig);
        engine::Object* magazine = Make("Magazine", rig);
        for (int i = 0; i < c.placed; ++i)
            Make("Placed", magazine)->SetActive(false);
        auto* mag = magazine->AddComponent<MagazineScript>();
        mag->Bullet = round;
        mag->Size = c.size;
        script->Magazine = magazine;
        rig->SetActive(true);
        Step();
        // Nothing here assigns Weapon; the magazine has to find the script that refers to it.
        EXPECT_EQ(mag->Weapon.Get(), script);
        EXPECT_EQ(script->Bullets.size(), c.pool);
        for (auto& bullet : script->Bullets)
            EXPECT_FALSE(bullet->ActiveSelf());
        int before = shots_;
        script->Shoot({0, 0, 1});
        EXPECT_EQ(shots_ - before, c.pool > 0 ? 1 : 0);  // an empty pool neither fails nor fires
        World().Destroy(rig);
        Step();
    }
}

TEST_F(WeaponScriptTest, MagazineWithoutAWeaponScriptMakesItsCopiesAndNothingElse) {
    // Begin cannot be used after this, because it writes through script_, which no longer points
    // to a live object; the magazine is set up directly instead.
    World().Destroy(&script_->GetObject());
    Step();
    mag_->Bullet = Round();
    mag_->Size = 4;
    level_->SetActive(true);
    Step();
    EXPECT_EQ(magazine_->Children().size(), 3u);
    EXPECT_FALSE(mag_->Weapon);
}

// The controller's two-index rule with ActiveBullets as its threshold: 20
// projectiles and a threshold of 5.
TEST_F(WeaponScriptTest, TrailingRecycleUsesActiveBulletsAndBulletSpeed) {
    Begin(21, 5);
    ASSERT_EQ(script_->Bullets.size(), 20u);
    // Shot number to {slot fired, slot recycled}, with -1 for none. The fired slot is (shot - 1)
    // mod 20, and the recycled one trails it by six around the ring: shot 7 fires 6 and frees 0,
    // shot 21 fires 0 and frees 14. Shot 26 frees nothing, and from shot 27 the trail starts again
    // at slot 0.
    const std::map<int, std::pair<int, int>> expected = {
        {1, {0, -1}}, {7, {6, 0}}, {20, {19, 13}}, {21, {0, 14}}, {26, {5, -1}}, {27, {6, 0}}};
    // No Step runs between taps, so no time passes and a slot that goes off does so through the
    // pool rule, not through a bullet's own flight or age.
    for (int shot = 1; shot <= 27; ++shot) {
        testing_support::Journal().clear();
        Tap();
        int fired = -1, recycled = -1;
        for (const std::string& line : testing_support::Journal()) {
            // A journal line is the slot number followed by its state, and stoi stops at the
            // colon: "13:off" gives 13.
            if (line.ends_with(":off")) recycled = std::stoi(line);
            if (line.ends_with(":on")) fired = std::stoi(line);
        }
        if (auto it = expected.find(shot); it != expected.end()) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            EXPECT_EQ(std::make_pair(fired, recycled), it->second);
        }
    }
    // Slot 6 is the one shot 27 has just fired, so its velocity is still the launch value,
    // BulletSpeed 30 along +Z.
    auto* body = script_->Bullets[6]->GetComponent<engine::RigidBody>();
    EXPECT_LT(glm::distance(body->Velocity(), engine::Vec3(0, 0, 30)), 1e-3f);
}

}  // namespace
}  // namespace game_test
