// The player controller: single and automatic fire from scripted touches, the
// aim point and its report, the weapon's return to rest, the enemy-shot limit,
// reloads, the status gate, and the character's health.

#include "game/route/player_controller.hpp"
#include "game/enemies/enemy_script.hpp"

#include <gmock/gmock.h>

#include "engine/animation/animation_controller.hpp"
#include "engine/data/validate.hpp"
#include "engine/input/pointer.hpp"
#include "engine/render/camera.hpp"
#include "game/weapons/register.hpp"
#include "game/weapons/reload_animations.hpp"
#include "route_fixture.hpp"
#include "scratch_files.hpp"

namespace game_test {
namespace {

using engine::PointerAction;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// Drives the player controller with scripted touches and checks shots, aim, return to rest, the
// shot limit and reloads, with short tests of the character's health at the end. MakePlayer builds
// the character, StartPlaying runs the first frame and switches the status to playing, and Pointer
// queues one touch event and steps one frame, so results can be counted in frames of 1/64 second.
// Listeners on the shot and aim events count what happens. Status, time scale and those events are
// static, so tests with several cases call Restart and clear their counters for each case.
bool SameRotation(Quat a, Quat b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped before comparing.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

class PlayerControllerTest : public RouteWorld {
  protected:
    PlayerControllerTest() {
        RegisterWeaponTypes(engine::TypeRegistry::Global());
        // Both listeners also write to one journal, which keeps the order between a report and its
        // shot; the separate counters could not show that.
        WeaponController::WeaponShot.Add([this] {
            ++shots_;
            testing_support::Note("shot");
        });
        PlayerController::OnTapLocation.Add([this](Vec3 point) {
            taps_.push_back(point);
            testing_support::Note("tap");
        });
    }

    // The character at the origin: a camera at eye height looking along +z and,
    // below it at the lower right, the weapon container carrying the weapon
    // controller, the model container and the muzzle flash.
    PlayerController* MakePlayer(bool automatic) {
        player_ = Make("Player", level_);
        engine::Object* eye = Make("Camera", player_);
        eye->transform.SetLocalPosition({0, 1.6f, 0});
        eye->SetTag("MainCamera");
        camera_ = eye->AddComponent<engine::Camera>();
        container_ = Make("Weapon Container", player_);
        // Off the origin, so that the rest pose is a position of its own and coming back to it can
        // be told from being reset to zero.
        container_->transform.SetLocalPosition({0.3f, 1.3f, 0.5f});
        container_->AddComponent<ModelContainer>();
        Make("Flash", container_)->AddComponent<MuzzleFlash>();
        weapon_ = container_->AddComponent<WeaponController>();
        // Only set here; the weapon is equipped when the controller starts in the first frame, so
        // a test may still change fields before StartPlaying.
        weapon_->DefaultWeapon = Weapon(automatic);
        controller_ = player_->AddComponent<PlayerController>();
        controller_->Weapon = weapon_;
        controller_->MainCamera = camera_;
        controller_->WeaponContainer = container_;
        // In frames of 1/64 second the stay is 32 frames and the swing back 16; the frame counts
        // in the tests below follow from these two values.
        controller_->TimeToStay = 0.5f;
        controller_->TimeToMoveBack = 0.25f;
        return controller_;
    }

    // A bullet weapon at 600 shots a minute whose model has a muzzle.
    std::shared_ptr<WeaponSO> Weapon(bool automatic) {
        auto weapon = std::make_shared<WeaponSO>();
        weapon->Automatic = automatic;
        weapon->AmmoPool = 8;
        weapon->AmmoSpeed = 50.0f;
        // Ten shots a second, or one every 6.4 frames, so shots do not fall on a fixed number of
        // frames.
        weapon->BulletsPerMinute = 600;
        auto model = World().CreateTemplate("Model");
        engine::Object* muzzle = model->CreateObject("Muzzle", &model->Root());
        muzzle->transform.SetLocalPosition({0, 0, 0.3f});
        model->Root().AddComponent<WeaponModel>()->Muzzle = muzzle;
        weapon->WeaponModel = model;
        weapon->Ammo = World().CreateTemplate("Round");
        return weapon;
    }

    // Builds the level, runs its first frame and starts play.
    void StartPlaying() {
        // The status changes last: the first frame lets the components start and the weapon be
        // equipped, and touches count only while playing.
        Begin();
        Step();
        GameManager::ChangeGameStatus(GameStatus::playing);
    }

    // One frame in which the primary pointer does `action` at `position`.
    void Pointer(PointerAction action, Vec2 position = {360, 640}) {
        // Queued before the step, so the controller sees the event in the very frame that runs
        // next.
        engine::PointerInput::Of(World()).QueueNow(action, position);
        Step();
    }
    // Takes two frames, one for the press and one for the release; tests that need both in one
    // frame queue them by hand.
    void Tap(Vec2 position = {360, 640}) {
        Pointer(PointerAction::Down, position);
        Pointer(PointerAction::Up, position);
    }

    Quat ContainerRotation() const { return container_->transform.LocalRotation(); }

    engine::Object* player_ = nullptr;
    engine::Object* container_ = nullptr;
    engine::Camera* camera_ = nullptr;
    WeaponController* weapon_ = nullptr;
    PlayerController* controller_ = nullptr;
    int shots_ = 0;
    std::vector<Vec3> taps_;
};

TEST_F(PlayerControllerTest, ASingleShotWeaponFiresOncePerTouch) {
    MakePlayer(false);
    StartPlaying();
    Pointer(PointerAction::Down);
    EXPECT_EQ(shots_, 1);
    EXPECT_TRUE(controller_->MouseHeldDown);
    EXPECT_FALSE(weapon_->Shooting);  // the shot is followed by StopShooting at once
    Step(30);                         // holding fires nothing more
    // Dragging a held finger is still the same touch, so a single-shot weapon does not fire again.
    Pointer(PointerAction::Move, {100, 100});
    EXPECT_EQ(shots_, 1);
    Pointer(PointerAction::Up);
    EXPECT_FALSE(controller_->MouseHeldDown);
    EXPECT_EQ(shots_, 1);
    Pointer(PointerAction::Down);
    EXPECT_EQ(shots_, 2);
    Pointer(PointerAction::Up);
    // A press and a release within one frame still fire once.
    engine::PointerInput::Of(World()).QueueNow(PointerAction::Down, {200, 300});
    // Queued without a step in between, so one frame has to handle both the press and the release.
    engine::PointerInput::Of(World()).QueueNow(PointerAction::Up, {200, 300});
    Step();
    EXPECT_EQ(shots_, 3);
    EXPECT_FALSE(controller_->MouseHeldDown);
}

TEST_F(PlayerControllerTest, AnAutomaticWeaponFiresAtItsRateWhileHeldAndStopsOnRelease) {
    MakePlayer(true);
    StartPlaying();
    Pointer(PointerAction::Down);
    EXPECT_EQ(shots_, 1);  // the opening shot, in the frame of the press
    // With the frame of the press this makes 64 frames, one full second.
    Step(63);              // one second held at 10 shots a second
    // Since 6.4 frames lie between shots, the count over a second may be one off either way.
    EXPECT_NEAR(shots_, 10, 1);
    EXPECT_TRUE(weapon_->AutomaticShooting);
    EXPECT_EQ(taps_.size(), 64u);  // every frame held is an aimed touch
    Pointer(PointerAction::Up);
    EXPECT_FALSE(weapon_->AutomaticShooting);
    EXPECT_FALSE(weapon_->Shooting);
    int at_release = shots_;
    // Another full second, in which a burst left running would add about ten shots.
    Step(64);
    EXPECT_EQ(shots_, at_release);
    EXPECT_FALSE(controller_->MouseHeldDown);
}

// A quick tap of an automatic weapon, the finger down and up within one frame,
// fires one shot and leaves no fire running; a two-frame tap fires only its
// opening shot too (the release finds it already fired).
TEST_F(PlayerControllerTest, AQuickTapOfAnAutomaticWeaponFiresOneShot) {
    MakePlayer(true);
    StartPlaying();
    engine::PointerInput::Of(World()).QueueNow(PointerAction::Down, {200, 300});
    engine::PointerInput::Of(World()).QueueNow(PointerAction::Up, {200, 300});
    Step();
    EXPECT_EQ(shots_, 1);
    EXPECT_FALSE(weapon_->AutomaticShooting);
    // Fire left running would show up within this second as some ten more shots.
    Step(64);
    EXPECT_EQ(shots_, 1);
    Tap();
    EXPECT_EQ(shots_, 2);
    Step(64);
    EXPECT_EQ(shots_, 2);
}

TEST_F(PlayerControllerTest, TheAimPointIsRaisedByTheOffsetOnlyForAutomaticWeapons) {
    struct Case {
        bool automatic;
        int32_t offset_kept;
    };
    // Both cases start with an offset of 100. The automatic weapon keeps it, and the single-shot
    // one has it set to 0 at the start of play.
    for (const Case& c : {Case{true, 100}, Case{false, 0}}) {
        SCOPED_TRACE(c.automatic);
        Restart();
        // The listener goes on adding to the same list, so it is emptied for each case.
        taps_.clear();
        MakePlayer(c.automatic)->WeaponDirectionOffsetY = 100;
        StartPlaying();
        // The weapon controller equips after the player controller has started;
        // the decision still sees the equipped weapon.
        EXPECT_EQ(controller_->WeaponDirectionOffsetY, c.offset_kept);
        Pointer(PointerAction::Down, {500, 300});
        ASSERT_EQ(taps_.size(), 1u);
        EXPECT_EQ(taps_[0], Vec3(500, 300 + c.offset_kept, 0));
        // The expected ray passes through the raised point: a touch at 300 aims at 400 with the
        // automatic weapon and at 300 with the other.
        engine::Ray expected = camera_->ScreenPointToRay({500.0f, 300.0f + c.offset_kept});
        EXPECT_NEAR(glm::distance(controller_->WeaponDirection.direction, expected.direction), 0.0f,
                    1e-5f);
        EXPECT_NEAR(glm::distance(container_->transform.Forward(), expected.direction), 0.0f,
                    1e-5f);
        // The muzzle is a child of the model and must point the same way as the container, as the
        // container is what gets turned.
        EXPECT_NEAR(glm::distance(weapon_->Muzzle->transform.Forward(), expected.direction), 0.0f,
                    1e-5f);
    }
}

TEST_F(PlayerControllerTest, EachShotIsReportedBeforeItIsFired) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        Restart();
        MakePlayer(automatic);
        StartPlaying();
        // Starting up may have written entries, and only those of the press are to be compared.
        testing_support::Journal().clear();
        Pointer(PointerAction::Down);
        EXPECT_THAT(testing_support::Journal(), testing::ElementsAre("tap", "shot"));
    }
}

TEST_F(PlayerControllerTest, TheWeaponStaysAimedThenSwingsBackToRest) {
    struct Case {
        float game_time_scale;  // GameManager::TimeScale
        int stay_frames;        // 1/64 s frames: TimeToStay 0.5, TimeToStaySlowMotion 0.25
    };
    // At normal speed TimeToStay applies, 0.5 * 64 = 32 frames; below it TimeToStaySlowMotion
    // does, 0.25 * 64 = 16.
    for (const Case& c : {Case{1.0f, 32}, Case{0.5f, 16}}) {
        SCOPED_TRACE(c.game_time_scale);
        Restart();
        MakePlayer(false)->TimeToStaySlowMotion = 0.25f;
        GameManager::TimeScale = c.game_time_scale;
        StartPlaying();
        Vec3 rest_position = container_->transform.LocalPosition();
        Quat rest_rotation = ContainerRotation();
        Pointer(PointerAction::Down, {650, 1100});
        Quat aimed = ContainerRotation();
        ASSERT_FALSE(SameRotation(aimed, rest_rotation));
        // Moved after aiming, so the swing has to start from where the container is at that time
        // and bring back the position as well as the rotation.
        container_->transform.SetLocalPosition(rest_position + Vec3(0, 0, -0.1f));  // a recoil
        // One frame short of the stay, which is the last frame in which nothing may move yet.
        Step(c.stay_frames - 1);
        EXPECT_TRUE(SameRotation(ContainerRotation(), aimed));
        Step();  // the first sixteenth of the 0.25 s swing
        // The swing takes 16 frames, so its first one covers a sixteenth of the 0.1 pushed back:
        // 0.1 behind becomes 0.09375 behind.
        EXPECT_NEAR(container_->transform.LocalPosition().z, rest_position.z - 0.1f + 0.1f / 16,
                    1e-5f);
        EXPECT_FALSE(SameRotation(ContainerRotation(), aimed));
        EXPECT_FALSE(SameRotation(ContainerRotation(), rest_rotation));
        Step(15);  // the swing's last step lands on the rest pose
        EXPECT_NEAR(glm::distance(container_->transform.LocalPosition(), rest_position), 0.0f,
                    1e-6f);
        EXPECT_TRUE(SameRotation(ContainerRotation(), rest_rotation));
        // The scale is static, so it is set back before the next case or test.
        GameManager::TimeScale = 1.0f;
    }
}

TEST_F(PlayerControllerTest, ASecondTouchCancelsThePendingReturnAndStaysAimedAnew) {
    MakePlayer(false);
    StartPlaying();
    Quat rest = ContainerRotation();
    Tap({100, 200});
    // Two frames of tapping and these 14 put the second press 16 frames after the first, within
    // the first one's stay of 32.
    Step(14);
    Tap({600, 1000});  // 16 frames after the first
    Quat second = ContainerRotation();
    EXPECT_EQ(shots_, 2);
    // This ends 31 frames after the second press and 47 after the first. A return left over from
    // the first touch would have begun 15 frames ago, while the second one's is due in the next
    // frame.
    Step(30);  // past the first touch's return time; the second's is 32 frames after it
    EXPECT_TRUE(SameRotation(ContainerRotation(), second));
    // Enough for the second return to begin and for its 16 frames of swing to finish.
    Step(32);
    EXPECT_TRUE(SameRotation(ContainerRotation(), rest));
}

TEST_F(PlayerControllerTest, WithoutASwingTheWholePoseSnapsBackOnceTheStayIsOver) {
    // A negative time is treated like zero: no swing at all, rather than one running backwards.
    for (float move_back : {0.0f, -1.0f}) {
        SCOPED_TRACE(move_back);
        Restart();
        MakePlayer(false)->TimeToMoveBack = move_back;
        StartPlaying();
        Vec3 rest_position = container_->transform.LocalPosition();
        Quat rest_rotation = ContainerRotation();
        Pointer(PointerAction::Down, {650, 1100});
        // Displaced on every axis, to show that the snap restores the position too and not just
        // the rotation.
        container_->transform.SetLocalPosition(rest_position + Vec3(0.1f));
        // Still within the stay of 32 frames; the single frame that follows ends it.
        Step(31);
        EXPECT_FALSE(SameRotation(ContainerRotation(), rest_rotation));
        Step();
        // Compared exactly, because a snap puts the rest position back as it was, with no steps to
        // round.
        EXPECT_EQ(container_->transform.LocalPosition(), rest_position);
        EXPECT_TRUE(SameRotation(ContainerRotation(), rest_rotation));
    }
}

TEST_F(PlayerControllerTest, StoppingSnapsTheWeaponToRestAndSettingOffEndsTheShot) {
    MakePlayer(true);
    StartPlaying();
    Vec3 rest_position = container_->transform.LocalPosition();
    Quat rest_rotation = ContainerRotation();
    Pointer(PointerAction::Down, {650, 1100});
    Pointer(PointerAction::Up);
    container_->transform.SetLocalPosition(rest_position + Vec3(0.2f));
    // Raised while the stay is still running, so the pose must come back at once, with no frame in
    // between.
    PlayerMovement::OnPlayerStopped.Raise();
    EXPECT_EQ(container_->transform.LocalPosition(), rest_position);
    EXPECT_TRUE(SameRotation(ContainerRotation(), rest_rotation));

    Pointer(PointerAction::Down, {650, 1100});  // still held when the character sets off
    ASSERT_TRUE(weapon_->Shooting);
    // Setting off ends the fire even though no release was seen.
    PlayerMovement::OnPlayerMoved.Raise();
    EXPECT_FALSE(weapon_->Shooting);
}

TEST_F(PlayerControllerTest, TheRouteFinishingStopsTheControllerThroughTheMovement) {
    MakePlayer(false);
    // Added before the route is finished and the first frame runs, so that the movement starts
    // together with the controller.
    auto* movement = player_->AddComponent<PlayerMovement>();
    movement->WalkingSpeed = 4.0f;
    AddWaypoint({0, 0, 0}, 1);  // one waypoint: the next request finishes the route
    FinishRoute();
    Step();
    GameManager::ChangeGameStatus(GameStatus::playing);
    Quat rest_rotation = ContainerRotation();
    Pointer(PointerAction::Down, {650, 1100});
    // Both results are read without another frame, so the win and the return to rest must happen
    // within this call.
    movement->MovePlayer();
    EXPECT_EQ(GameManager::Status, GameStatus::win);
    EXPECT_TRUE(SameRotation(ContainerRotation(), rest_rotation));
}

TEST_F(PlayerControllerTest, TheShotAfterTheLimitAtOneStopEndsTheLevelOnce) {
    struct Case {
        int32_t limit;
        int first_stop;   // enemy shots before the character sets off
        int second_stop;  // and after
        int gameovers;
    };
    // A limit of n lets n shots pass and the next one ends the level: with 3, three are survived
    // and the fourth is not; with 0, the first ends it. In {2, 2, 3, 1} setting off clears the
    // count, so it is the third shot of the second stop that goes over.
    const Case cases[] = {
        {0, 1, 0, 1}, {0, 0, 0, 0}, {3, 3, 0, 0},
        {3, 4, 0, 1}, {2, 2, 2, 0},  // the counter starts again at each departure
        {2, 2, 3, 1}, {1, 6, 0, 1},  // shots after the loss do not end the level again
    };
    int gameovers = 0;
    // Added once, outside the loop, so that one loss is counted once in every case.
    GameManager::OnChangeGameStatus.Add([&](GameStatus status) {
        if (status == GameStatus::gameover) ++gameovers;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.first_stop << " " << c.second_stop);
        Restart();
        MakePlayer(false)->AmountOfEnemyShotsBeforeDie = c.limit;
        StartPlaying();
        gameovers = 0;
        for (int i = 0; i < c.first_stop; ++i)
            controller_->GetShot();
        PlayerMovement::OnPlayerMoved.Raise();
        EXPECT_EQ(controller_->time_shot, 0);
        // The first stop calls GetShot directly and this one goes through the event, so both ways
        // into the counter are covered.
        for (int i = 0; i < c.second_stop; ++i)
            EnemyScript::OnEnemyShot.Raise();  // the way enemies report their shots
        EXPECT_EQ(gameovers, c.gameovers);
        EXPECT_EQ(GameManager::Status == GameStatus::gameover, c.gameovers > 0);
    }
}

TEST_F(PlayerControllerTest, NoTouchFiresWhileAReloadRuns) {
    struct Case {
        const char* weapon;
        engine::Event<>* started;
        engine::Event<>* stopped;
    };
    // Each kind of weapon reports its reload through its own pair of static events. The controller
    // listens to all three pairs whatever it carries: the weapon equipped here is the same in each
    // case.
    const Case cases[] = {
        {"gun", &GunAnimation::OnReloadStart, &GunAnimation::OnReloadStopped},
        {"crossbow", &CrossbowAnimation::OnReloadStarted, &CrossbowAnimation::OnReloadEnded},
        {"bow", &BowAnimation::OnReloadStarted, &BowAnimation::OnReloadStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Restart();
        taps_.clear();
        shots_ = 0;
        MakePlayer(false);
        StartPlaying();
        c.started->Raise();
        // This touch is dropped, not saved up: after the reload one more tap makes one shot in
        // all, not two. It is not reported as an aim either.
        Tap();
        EXPECT_EQ(shots_, 0);
        EXPECT_TRUE(taps_.empty());
        c.stopped->Raise();
        Tap();
        EXPECT_EQ(shots_, 1);
        EXPECT_EQ(taps_.size(), 1u);
    }
}

TEST_F(PlayerControllerTest, AReloadPausesAnAutomaticBurstUntilItEnds) {
    MakePlayer(true);
    StartPlaying();
    Pointer(PointerAction::Down);
    Step(20);
    int before_reload = shots_;
    CrossbowAnimation::OnReloadStarted.Raise();
    // Over half a second, time for about six shots if the burst were still running.
    Step(40);
    EXPECT_EQ(shots_, before_reload);
    CrossbowAnimation::OnReloadEnded.Raise();
    Step();  // the finger is still down: the burst starts again
    EXPECT_GT(shots_, before_reload);
}

TEST_F(PlayerControllerTest, TouchesOutsidePlayingDoNothing) {
    for (GameStatus status : {GameStatus::pause, GameStatus::win, GameStatus::gameover}) {
        SCOPED_TRACE(static_cast<int>(status));
        Restart();
        taps_.clear();
        shots_ = 0;
        MakePlayer(true);
        StartPlaying();
        // Changed only after a normal start, so the weapon is equipped and the status alone can be
        // what holds the touches back.
        GameManager::ChangeGameStatus(status);
        Quat rest = ContainerRotation();
        Pointer(PointerAction::Down, {650, 1100});
        Step(10);
        Pointer(PointerAction::Up);
        EXPECT_EQ(shots_, 0);
        EXPECT_TRUE(taps_.empty());
        EXPECT_TRUE(SameRotation(ContainerRotation(), rest));
    }
}

TEST_F(PlayerControllerTest, AReleaseOutsidePlayingIsNotSeen) {
    MakePlayer(false);
    StartPlaying();
    Pointer(PointerAction::Down);
    EXPECT_EQ(shots_, 1);
    GameManager::ChangeGameStatus(GameStatus::pause);
    // The controller does not look at input while paused, so it misses this release and goes on
    // believing that the finger is down.
    Pointer(PointerAction::Up);
    GameManager::ChangeGameStatus(GameStatus::playing);
    EXPECT_TRUE(controller_->MouseHeldDown);
    Pointer(PointerAction::Down);  // the touch still counts as the one that fired
    EXPECT_EQ(shots_, 1);
    // A release seen while playing clears the held state, and the press after it fires again.
    Pointer(PointerAction::Up);
    Pointer(PointerAction::Down);
    EXPECT_EQ(shots_, 2);
}

TEST_F(PlayerControllerTest, WithoutACameraOrWeaponATouchFiresNothing) {
    MakePlayer(false);
    // Removed before the first frame, so starting without a camera is covered too; the weapon
    // further down is removed in the middle of play.
    controller_->MainCamera = nullptr;
    StartPlaying();
    Tap();
    EXPECT_EQ(shots_, 0);
    EXPECT_TRUE(taps_.empty());
    controller_->MainCamera = camera_;
    controller_->Weapon = nullptr;
    Tap();
    EXPECT_EQ(shots_, 0);
    EXPECT_TRUE(taps_.empty());
}

TEST_F(PlayerControllerTest, ValidationNamesEachPartnerTheControllerLacks) {
    std::filesystem::path root = testing_support::MakeScratchFolder("player-check-");
    testing_support::WriteFile(root, "project.json",
                               R"({"format": 1, "scenes": ["scenes/level.json"]})");
    // The controller is written without a single field, so each partner it can lack is lacking.
    testing_support::WriteFile(root, "scenes/level.json", R"({"format": 1, "objects": [
  {"name": "Player", "components": [{"type": "PlayerController"}]}]})");
    engine::ValidationReport report = engine::ValidateContent(root);
    // The report is already made, so the folder can go before the checks, and it goes even when
    // one of them fails.
    std::filesystem::remove_all(root);
    // The list may hold other problems as well; only these three have to be among them.
    EXPECT_THAT(report.problems.Formatted(),
                testing::IsSupersetOf({testing::HasSubstr("\"/Player\": PlayerController has no "
                                                          "Weapon: touches fire nothing"),
                                       testing::HasSubstr("no MainCamera"),
                                       testing::HasSubstr("no WeaponContainer")}));
    // A missing partner is reported, but not as an error.
    EXPECT_FALSE(report.problems.HasErrors());
}

class PlayerStatsTest : public RouteWorld {};

TEST_F(PlayerStatsTest, TakeDamageLowersHealthAndOnlyARealHitStartsTheDeath) {
    struct Case {
        float damage;
        float health;
        bool die;
    };
    auto animation = std::make_shared<engine::AnimationController>();
    // Starts as false, so finding it true means that the damage set it.
    animation->Parameters = {{"die", false}};
    engine::AnimationState idle;
    idle.Name = "idle";
    animation->States = {idle};
    // Damage is subtracted as it stands: 100 - 30 leaves 70, and -10 raises health to 110. The
    // death starts on damage above zero, not on health running out, so the hit that leaves 70
    // already sets "die".
    for (const Case& c : {Case{30, 70, true}, Case{0, 100, false}, Case{-10, 110, false}}) {
        SCOPED_TRACE(c.damage);
        Restart();
        engine::Object* player = Make("Player", level_);
        auto* animator = player->AddComponent<engine::Animator>();
        animator->Controller = animation;
        auto* stats = player->AddComponent<PlayerStats>();
        stats->Health = 100;
        Begin();
        Step();
        stats->TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(stats->Health, c.health);
        EXPECT_EQ(animator->GetBool("die"), c.die);
    }
}

TEST_F(PlayerStatsTest, WithoutAnAnimatorDamageStillCounts) {
    auto* stats = Make("Player", level_)->AddComponent<PlayerStats>();
    stats->Health = 10;
    Begin();
    Step();
    stats->TakeDamage(25);
    // Health is not held at zero: 10 - 25 leaves -15.
    EXPECT_FLOAT_EQ(stats->Health, -15);
}

}  // namespace
}  // namespace game_test
