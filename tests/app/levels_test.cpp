// The shipped levels, played in-process on the deterministic clock: what they
// are made of, the autoplay bot winning one, standing still losing each, and the
// hits a player's taps make in them (head shots, slicing arrows, pinning arrows).

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "app/autoplay.hpp"
#include "app/exit_codes.hpp"
#include "app/headless_run.hpp"
#include "app/register_types.hpp"
#include "app/session.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/data/validate.hpp"
#include "engine/input/pointer.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "engine/ui/text.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/player_controller.hpp"
#include "game/route/waypoints.hpp"
#include "game/ui/level_title.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_sounds.hpp"
#include "level_play.hpp"
#include "result_line.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

constexpr int kLevels[] = {1, 2, 3};

class LevelsTest : public testing::Test {
  protected:
    LevelsTest() {
        testing_support::BeginGameTest(*store_);
        EnemyScript::OnEnemyShot.Add([this] { ++enemy_shots_; });
    }
    ~LevelsTest() override {
        world_.reset();
        testing_support::EndGameTest();
    }

    // The level at build index `index`, loaded as a run loads it; `weapon`, if
    // given, is equipped in place of the level's own when the scene starts.
    void Load(int index, const std::string& weapon = "") {
        content_ = std::make_unique<engine::ContentLibrary>(*world_, RAILSTRIKE_CONTENT);
        engine::Problems problems;
        ASSERT_TRUE(content_->LoadProject(problems))
            << testing::PrintToString(problems.Formatted());
        UseProject(*world_, *content_);
        ASSERT_TRUE(world_->LoadSceneNow(index))
            << testing::PrintToString(world_->LastLoadErrors());
        if (weapon.empty()) return;
        WeaponRef definition =
            content_->LoadAsset<WeaponSO>("weapons/" + weapon + ".json", problems);
        ASSERT_NE(definition, nullptr) << testing::PrintToString(problems.Formatted());
        world_->FindFirst<WeaponController>()->DefaultWeapon = definition;
        // The player's stored choice would be equipped instead.
        if (auto* unlocking = world_->FindFirst<WeaponUnlocking>()) unlocking->SetEnabled(false);
    }
    // `index` in a new world, as a new run starts it.
    void Reload(int index) {
        world_ = std::make_unique<engine::World>();
        GameManager::ResetStatics();
        enemy_shots_ = 0;
        Load(index);
    }
    void Start() { testing_support::StartLevel(*world_); }
    void PlayOut(int limit) { testing_support::PlayOut(*world_, limit); }
    engine::Object& Find(const std::string& path) {
        engine::Object* object = world_->FindObject(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? *object : *world_->FindObject("Player");
    }
    // Puts the character where it stands at a waypoint, as its walk there ends.
    void StandAt(const std::string& waypoint) {
        engine::Transform& place = Find("Route/" + waypoint).transform;
        Find("Player").transform.SetPositionAndRotation(place.Position(), place.Rotation());
    }
    // A tap, as a player who knows the gun's offset aims it, at a world point.
    void TapAt(engine::Vec3 mark) {
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        engine::Vec2 touch = TouchFor(*camera, world_->FindFirst<WeaponController>(), mark);
        engine::PointerInput& pointer = engine::PointerInput::Of(*world_);
        pointer.QueueNow(engine::PointerAction::Down, touch);
        world_->RunFrames(1);
        pointer.QueueNow(engine::PointerAction::Up, touch);
        world_->RunFrames(1);
    }
    EnemyScript& EnemyAt(const std::string& path) {
        return *Find(path).GetComponent<EnemyScript>();
    }
    // One-shots of a clip in `clips` on `sounds`' own object since the last call.
    int PlaysOn(const engine::Component& sounds, const std::vector<engine::ClipRef>& clips) {
        engine::NullAudioBackend* recorder = world_->System<engine::AudioSystem>().Recorder();
        int count = 0;
        for (const engine::PlayRecord& play : recorder->Plays())
            count += play.source == sounds.GetObject().Path() && play.one_shot &&
                     std::find(clips.begin(), clips.end(), play.clip) != clips.end();
        recorder->ClearPlays();
        return count;
    }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
    std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
    std::unique_ptr<engine::ContentLibrary> content_;
    int enemy_shots_ = 0;  // enemy shots (and blows) since the last Reload
};

// Every enemy's head is on the screen, in front of the camera, from the stop at
// which it attacks; each level has a jump, a slow motion, walls for arrows and
// the pistol.
TEST_F(LevelsTest, EveryEnemyIsInViewFromItsStopAndEachLevelHasItsSetPieces) {
    for (int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        world_ = std::make_unique<engine::World>();
        Load(level);
        int enemies = 0, jumps = 0, slow_motions = 0;
        for (engine::Object* waypoint : Find("Route").Children()) {
            auto* script = waypoint->GetComponent<WaypointScript>();
            ASSERT_NE(script, nullptr) << waypoint->Path();
            jumps += script->Jump && script->JumpPath;
            slow_motions += script->SlowMotion;
            auto* stage = waypoint->GetComponentInChildren<EnemyStage>();
            ASSERT_NE(stage, nullptr) << waypoint->Path();  // a stop without one halts the route
            StandAt(waypoint->Name());
            engine::Camera* camera = engine::Camera::Main();
            ASSERT_NE(camera, nullptr);
            for (engine::Object* entry : stage->GetObject().Children()) {
                ASSERT_NE(entry->GetComponent<EnemyScript>(), nullptr) << entry->Path();
                engine::Object* head = entry->FindChild("Body/Head");
                ASSERT_NE(head, nullptr) << entry->Path();
                engine::Vec3 screen = camera->WorldToScreenPoint(head->transform.Position());
                EXPECT_GT(screen.z, 3.0f) << entry->Path();
                EXPECT_GT(screen.x, 20.0f) << entry->Path();
                EXPECT_LT(screen.x, static_cast<float>(engine::Screen::Width()) - 20.0f)
                    << entry->Path();
                EXPECT_GT(screen.y, 20.0f) << entry->Path();
                EXPECT_LT(screen.y, static_cast<float>(engine::Screen::Height()) - 20.0f)
                    << entry->Path();
                ++enemies;
            }
        }
        EXPECT_GE(enemies, 8);
        EXPECT_GE(jumps, 1);
        EXPECT_GE(slow_motions, 1);
        EXPECT_FALSE(world_->FindObjectsWithTag("Wall").empty());
        EXPECT_EQ(world_->FindFirst<WeaponController>()->DefaultWeapon->WeaponID, "pistol");
    }
}

// The bot clears level 1 through the pointer alone: every enemy is down when
// the level is won, and its taps are taps (a press, a release two frames on).
TEST_F(LevelsTest, AutoplayKillsEveryEnemyOfLevelOneAndWins) {
    Load(1);
    Autoplay autoplay;
    autoplay.Begin(*world_, 4);
    Start();
    PlayOut(2400);

    ASSERT_EQ(GameManager::Status, GameStatus::win);
    std::vector<EnemyScript*> enemies = world_->FindAll<EnemyScript>();
    ASSERT_GE(enemies.size(), 8u);
    for (EnemyScript* enemy : enemies)
        EXPECT_TRUE(enemy->Dead || enemy->HasBeenSliced) << enemy->GetObject().Path();
    const AutoplayFigures& figures = autoplay.Figures();
    EXPECT_GE(figures.hits, enemies.size());  // each kill scores once
    EXPECT_GE(figures.shots_fired, figures.hits);
    EXPECT_LE(figures.head_shots, figures.hits);
    EXPECT_LE(figures.enemy_shots, 3u * Find("Route").ChildCount());

    const std::vector<engine::PointerEvent>& applied = engine::PointerInput::Of(*world_).Applied();
    ASSERT_GE(applied.size(), 2 * enemies.size());
    const auto retap = static_cast<uint64_t>(AutoplayBot::kRetapMin * 60.0f) - 1;
    for (std::size_t i = 0; i + 1 < applied.size(); i += 2) {
        EXPECT_EQ(applied[i].action, engine::PointerAction::Down);
        EXPECT_EQ(applied[i + 1].action, engine::PointerAction::Up);
        EXPECT_EQ(applied[i + 1].frame, applied[i].frame + AutoplayBot::kTapFrames);
        if (i >= 2) {
            EXPECT_GE(applied[i].frame - applied[i - 2].frame, retap);
        }
    }
}

// With an automatic weapon the finger stays down on a target and follows it
// every frame it is held; it lifts when no enemy is left in view or a new one is
// taken, and presses again only once the reaction time to that one has passed
// (never held still, spraying at the last aim point); the rifle clears level 1 too.
TEST_F(LevelsTest, AutoplayHoldsAnAutomaticWeaponOnItsTarget) {
    Load(1, "rifle");
    Autoplay autoplay;
    autoplay.Begin(*world_, 2);
    Start();
    PlayOut(2400);

    EXPECT_EQ(GameManager::Status, GameStatus::win);
    const std::vector<engine::PointerEvent>& applied = engine::PointerInput::Of(*world_).Applied();
    ASSERT_FALSE(applied.empty());
    const auto reaction = static_cast<uint64_t>(AutoplayBot::kReactionMin * 60.0f) - 1;
    int downs = 0, moves = 0;
    bool held = false;
    const engine::PointerEvent* previous = nullptr;
    for (const engine::PointerEvent& event : applied) {
        if (event.action == engine::PointerAction::Down) {
            EXPECT_FALSE(held);
            if (previous) {
                EXPECT_GE(event.frame - previous->frame, reaction) << "pressed at " << event.frame;
            }
            held = true;
            ++downs;
        } else {
            EXPECT_TRUE(held);
            ASSERT_NE(previous, nullptr);
            // Held, the finger moves with the target every frame until it lifts.
            EXPECT_EQ(event.frame, previous->frame + 1) << "held still before " << event.frame;
            if (event.action == engine::PointerAction::Move) {
                ++moves;
            } else {
                held = false;
            }
        }
        previous = &event;
    }
    EXPECT_GE(downs, 4);           // lifted between the level's targets, not held through
    EXPECT_GT(moves, 10 * downs);  // held and aimed, not tapped
    EXPECT_GT(autoplay.Figures().shots_fired, 2u * autoplay.Figures().hits);
}

// The same seed plays the same taps; another seed aims differently.
TEST_F(LevelsTest, AutoplayIsSeeded) {
    auto taps = [&](uint64_t seed) {
        Reload(1);
        Autoplay autoplay;
        autoplay.Begin(*world_, seed);
        Start();
        world_->RunFrames(90);
        return engine::PointerInput::Of(*world_).Applied();
    };
    std::vector<engine::PointerEvent> first = taps(11);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(taps(11), first);
    EXPECT_NE(taps(12), first);
}

// A level left on its main menu for a minute of game time is neither lost nor
// advanced: nobody shoots, nobody walks; pressing play then starts the first
// stop as it would have started at once, and the bot wins the level.
TEST_F(LevelsTest, ALevelLeftOnItsMenuWaitsForPlayThenTheBotWinsIt) {
    for (int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        Reload(level);
        Autoplay autoplay;
        autoplay.Begin(*world_, 7);
        const engine::Vec3 start = Find("Player").transform.Position();
        world_->RunFrames(60 * 60);

        EXPECT_EQ(GameManager::Status, GameStatus::pause);
        EXPECT_EQ(enemy_shots_, 0);
        EXPECT_EQ(world_->FindFirst<WaypointsManager>()->current_index, 0);
        EXPECT_LT(glm::distance(Find("Player").transform.Position(), start), 1e-4f);

        GameManager::ChangeGameStatus(GameStatus::playing);
        PlayOut(12000);
        EXPECT_EQ(GameManager::Status, GameStatus::win);
    }
}

// Standing still, the character is shot once more than it can take at the first
// stop and the level is lost, with every enemy of that stop alive.
TEST_F(LevelsTest, NotFiringLosesEachLevelAtTheFirstStop) {
    for (int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        Reload(level);
        Start();
        PlayOut(1200);

        EXPECT_EQ(GameManager::Status, GameStatus::gameover);
        auto* player = world_->FindFirst<PlayerController>();
        EXPECT_EQ(enemy_shots_, player->AmountOfEnemyShotsBeforeDie + 1);
        for (EnemyScript* enemy : world_->FindAll<EnemyScript>())
            EXPECT_FALSE(enemy->Dead) << enemy->GetObject().Path();
    }
}

// A pistol shot in a standing gunner's head kills it, shows a blood puff there
// (the limb switches the bullet off, and the bullet still hears the contact) and
// scores one head shot; a second shot at the falling body scores none.
TEST_F(LevelsTest, AHeadShotShowsBloodAndRaisesOnHeadshotOnce) {
    int head_shots = 0, limb_hits = 0;
    EnemyLimb::OnHeadshot.Add([&] { ++head_shots; });
    EnemyLimb::OnLimbHit.Add([&] { ++limb_hits; });
    Load(1);
    Start();
    EnemyScript& gunner = EnemyAt("Route/Waypoint 0/Stage/Standing Gunner");
    engine::Vec3 head =
        Find("Route/Waypoint 0/Stage/Standing Gunner/Body/Head").transform.Position();
    ASSERT_EQ(world_->FindObject("Blood Puff"), nullptr);
    TapAt(head);
    world_->RunFrames(20);
    EXPECT_TRUE(gunner.Dead);
    EXPECT_EQ(head_shots, 1);
    EXPECT_EQ(limb_hits, 0);
    engine::Object* puff = world_->FindObject("Blood Puff");
    ASSERT_NE(puff, nullptr);
    EXPECT_LT(glm::distance(puff->transform.Position(), head), 0.6f);

    TapAt(head);
    world_->RunFrames(30);
    EXPECT_EQ(head_shots, 1);
}

// The slicer's arrow, fired at the sliceable gunner of level 2's second stop,
// cuts it: the cut takes its animation controller, and its body falls apart.
TEST_F(LevelsTest, ASlicingArrowCutsTheSliceableEnemy) {
    Load(2, "slicer");
    Start();
    StandAt("Waypoint 1");
    EnemyScript& sliceable = EnemyAt("Route/Waypoint 1/Stage/Sliceable");
    std::size_t objects = world_->ActiveScene().ObjectCount();
    TapAt(Find("Route/Waypoint 1/Stage/Sliceable/Body").transform.Position());
    world_->RunFrames(40);
    EXPECT_EQ(sliceable.GetObject().GetComponent<engine::Animator>(), nullptr);
    EXPECT_TRUE(sliceable.HasBeenSliced);
    EXPECT_GT(world_->ActiveScene().ObjectCount(), objects);  // the pieces
}

// A crossbow bolt in the standing gunner before level 1's back wall carries it
// to the wall and pins it there, and its impact is heard.
TEST_F(LevelsTest, AnArrowPinsTheGunnerToTheBackWall) {
    Load(1, "crossbow");
    Start();
    StandAt("Waypoint 1");
    const std::string path = "Route/Waypoint 1/Stage/Standing Gunner";
    EnemyScript& gunner = EnemyAt(path);
    // The crossbow is drawn (reloaded) before its first shot.
    auto* player = world_->FindFirst<PlayerController>();
    for (int frame = 0; frame < 120 && player->Reloading; ++frame)
        world_->RunFrames(1);
    ASSERT_FALSE(player->Reloading);
    auto* impacts = world_->FindFirst<ArrowSounds>();
    ASSERT_NE(impacts, nullptr);
    PlaysOn(*impacts, {});
    TapAt(Find(path + "/Body").transform.Position());
    world_->RunFrames(90);
    EXPECT_GE(PlaysOn(*impacts, {impacts->ArrowImpact}), 1);  // the bolt's impact is heard

    EXPECT_TRUE(gunner.Dead);
    EXPECT_TRUE(gunner.FollowingArrow);
    ASSERT_TRUE(gunner.ArrowLimb);
    EXPECT_TRUE(gunner.ArrowLimb->GetComponent<EnemyLimb>()->stuck);
    engine::Object& wall = Find("Scenery/Back Wall");
    float wall_face = wall.transform.Position().z - 0.25f;
    EXPECT_NEAR(gunner.ArrowLimb->transform.Position().z, wall_face, 0.6f);
}

// The player's weapon is heard in every level: each shot plays one of the first
// ten gun shots once on the Gun Sounds' own source, and the validator has
// nothing to say about the level.
TEST_F(LevelsTest, EachShotIsHeardInEveryLevel) {
    engine::ValidationReport report = engine::ValidateContent(RAILSTRIKE_CONTENT);
    for (const std::string& problem : report.problems.Formatted())
        EXPECT_THAT(problem, testing::Not(testing::HasSubstr("scenes/level-")));
    int shots = 0;
    WeaponController::WeaponShot.Add([&] { ++shots; });
    for (int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        Reload(level);
        Start();
        auto* gun = world_->FindFirst<GunSounds>();
        ASSERT_NE(gun, nullptr);
        ASSERT_GE(gun->GunShots.size(), std::size_t{GunSounds::kShotChoices});
        const std::vector<engine::ClipRef> first_ten(
            gun->GunShots.begin(), gun->GunShots.begin() + GunSounds::kShotChoices);
        PlaysOn(*gun, first_ten);
        shots = 0;
        engine::Object* enemy = Find("Route/Waypoint 0/Stage").Child(0);
        for (int tap = 0; tap < 3; ++tap)
            TapAt(enemy->FindChild("Body/Head")->transform.Position());
        EXPECT_EQ(shots, 3);
        EXPECT_EQ(PlaysOn(*gun, first_ten), shots);
    }
}

// Every level of the build list is named, each by a name of its own, which its
// menu shows in capitals.
TEST_F(LevelsTest, EveryLevelHasANameOfItsOwnOnItsMenu) {
    Load(1);
    const std::size_t levels = content_->BuildList().size();
    ASSERT_GT(levels, std::size_t{1});
    std::set<std::string> names;
    for (std::size_t index = 1; index < levels; ++index) {
        SCOPED_TRACE("level " + std::to_string(index));
        Reload(static_cast<int>(index));
        world_->RunFrames(1);
        auto* title = world_->FindFirst<LevelTitle>();
        ASSERT_NE(title, nullptr);
        EXPECT_THAT(title->Name, testing::Not(testing::IsEmpty()));
        EXPECT_TRUE(names.insert(title->Name).second) << title->Name << " names two levels";
        engine::Object* label = world_->FindObject("Screens/Main Menu/Level Name");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetComponent<engine::Text>()->Content, LevelNameInCapitals(title->Name));
    }
}

// `--autoplay` as the command line runs it: the run stops at the win and the
// report carries the bot's figures beside the usual ones.
TEST(AutoplayRun, EndsAtTheWinAndReportsTheBotsFigures) {
    testing_support::TempFolder folder;
    Options options;
    options.headless = true;
    options.content = RAILSTRIKE_CONTENT;
    options.data_dir = folder.Path();
    options.level = 1;
    options.autostart = true;
    options.autoplay = true;
    options.seed = 4;
    options.frames = 6000;
    options.report = folder.Path() / "report.json";
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(options, out, err), kExitOk) << err.str();

    std::optional<RunSummary> printed = testing_support::ParseResultLine(out.str());
    ASSERT_TRUE(printed.has_value()) << out.str();
    EXPECT_EQ(printed->status, "win");
    EXPECT_LT(printed->frames, 6000u);  // stopped when the level was won
    std::ifstream stream(*options.report);
    nlohmann::json report = nlohmann::json::parse(stream, nullptr, false);
    EXPECT_EQ(report["frames"], printed->frames);
    for (const char* figure : {"shots_fired", "hits", "head_shots", "enemy_shots"})
        EXPECT_TRUE(report[figure].is_number_unsigned()) << figure;
    EXPECT_GE(report["shots_fired"].get<int>(), report["hits"].get<int>());
    EXPECT_GT(report["head_shots"].get<int>(), 0);
}

}  // namespace
}  // namespace railstrike
