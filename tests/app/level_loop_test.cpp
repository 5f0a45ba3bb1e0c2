// The loop around a level, played through a run as the window plays it: the
// menu's PLAY, a win and NEXT, a loss and RETRY, and a pause in the middle of a
// stop, which changes nothing of the play.

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/exit_codes.hpp"
#include "app/session.hpp"
#include "binary_run.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/flow/game_manager.hpp"
#include "session_taps.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing_support::TempFolder;

// The whole number after `key` in `text`; 0 when there is none.
int NumberAfter(const std::string& text, const std::string& key) {
    std::size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
}

class LevelLoopTest : public testing::Test {
  protected:
    LevelLoopTest() {
        options_.headless = true;
        options_.content = RAILSTRIKE_CONTENT;
        options_.level = 1;
        options_.seed = 3;
        options_.frames = 12000;
        options_.data_dir = folder_.Path() / "data";
    }

    // A press and a release on the middle of the widget at `path`, one frame each.
    void Tap(Session& session, const std::string& path) {
        testing_support::TapWidget(session, session.World().FindObject(path), path);
    }

    // Frames until the status is `status`, at most `limit`. The bot's run says
    // "stop" once the level is over; the run goes on here all the same.
    bool RunUntil(Session& session, GameStatus status, int limit) {
        for (int i = 0; i < limit && GameManager::Status != status; ++i)
            session.Frame();
        return GameManager::Status == status;
    }

    int BuildIndex(Session& session) { return session.World().ActiveScene().BuildIndex(); }

    std::string Finish(Session& session) {
        std::ostringstream out;
        EXPECT_EQ(session.Finish(out), kExitOk);
        return out.str();
    }

    TempFolder folder_;
    Options options_;
    std::ostringstream err_;
};

TEST_F(LevelLoopTest, PlayWinAndNextLoadTheNextLevelWithTheProgressKept) {
    options_.autoplay = true;  // waits for PLAY: no autostart
    Session session(options_, err_);
    ASSERT_EQ(session.Start(), kExitOk) << err_.str();
    session.Frame();
    ASSERT_EQ(GameManager::Status, GameStatus::pause);
    Tap(session, "Screens/Main Menu/Play");
    ASSERT_EQ(GameManager::Status, GameStatus::playing);
    ASSERT_TRUE(RunUntil(session, GameStatus::win, 6000));
    session.Frame();
    EXPECT_TRUE(session.World().FindObject("Screens/Win"));
    EXPECT_FALSE(session.World().FindObject("Screens/HUD/Panel"));
    const int32_t money = engine::Store::GetInt("Money");
    EXPECT_GT(money, 0);  // paid for the hits
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 25.0f);
    Tap(session, "Screens/Win/Card/Next");
    session.Frame();
    EXPECT_EQ(BuildIndex(session), 2);
    EXPECT_EQ(engine::Store::GetInt("Money"), money + 25);
    EXPECT_EQ(engine::Store::GetInt("LastLevel"), 1);
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 50.0f);
    EXPECT_EQ(GameManager::Status, GameStatus::pause);  // on the new level's menu
    EXPECT_TRUE(session.World().FindObject("Screens/Main Menu"));
    Finish(session);
}

TEST_F(LevelLoopTest, ALossAndRetryPlayTheSameLevelAgain) {
    options_.autostart = true;  // and nobody shoots back
    Session session(options_, err_);
    ASSERT_EQ(session.Start(), kExitOk) << err_.str();
    ASSERT_TRUE(RunUntil(session, GameStatus::gameover, 6000));
    session.Frame();
    EXPECT_TRUE(session.World().FindObject("Screens/Game Over"));
    EXPECT_TRUE(session.World().FindObject("Screens/HUD/Panel"));  // the HUD stays on
    Tap(session, "Screens/Game Over/Card/Retry");
    session.Frame();
    EXPECT_EQ(BuildIndex(session), 1);
    EXPECT_EQ(GameManager::Status, GameStatus::pause);
    EXPECT_FALSE(session.World().FindObject("Screens/Game Over"));
    EXPECT_EQ(engine::Store::GetInt("LastLevel"), 0);
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 25.0f);  // a replay adds none
    Finish(session);
}

// The bot's level 1, once straight through and once paused for 90 frames in the
// middle of a stop and resumed with RESUME; then the paused run's recording,
// replayed without the bot, which holds the pause again.
TEST_F(LevelLoopTest, APauseInTheMiddleOfAStopChangesNothingOfThePlay) {
    options_.autostart = true;
    options_.autoplay = true;
    options_.record = folder_.Path() / "straight.replay";
    std::string straight;
    {
        Session session(options_, err_);
        ASSERT_EQ(session.Start(), kExitOk) << err_.str();
        while (session.Frame()) {
        }
        straight = Finish(session);
    }
    ASSERT_THAT(straight, testing::HasSubstr("status=win"));

    options_.data_dir = folder_.Path() / "paused-data";
    options_.record = folder_.Path() / "paused.replay";
    std::string paused;
    {
        Session session(options_, err_);
        ASSERT_EQ(session.Start(), kExitOk) << err_.str();
        while (session.FramesRun() < 300)
            session.Frame();
        session.RequestPause();
        ASSERT_TRUE(session.Paused());
        for (int i = 0; i < 90; ++i)
            session.Frame();
        EXPECT_TRUE(session.World().FindObject("Screens/Pause"));
        EXPECT_EQ(session.FramesRun(), 300);
        Tap(session, "Screens/Pause/Card/Resume");
        EXPECT_FALSE(session.Paused());
        EXPECT_FALSE(session.World().FindObject("Screens/Pause"));
        while (session.Frame()) {
        }
        paused = Finish(session);
    }
    EXPECT_EQ(paused, straight);
    std::ifstream file(folder_.Path() / "paused.replay");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_THAT(text.str(), testing::HasSubstr("\n301 pause 1.5"));

    // Without the bot (one object fewer), each recording replays to the same line.
    options_.autoplay = false;
    options_.record.reset();
    int frames = 0;
    std::sscanf(straight.c_str(), "result: status=win frames=%d", &frames);
    options_.frames = frames;
    std::string replayed[2];
    bool held[2] = {false, false};
    const char* files[2] = {"straight.replay", "paused.replay"};
    for (int i = 0; i < 2; ++i) {
        options_.replay = folder_.Path() / files[i];
        options_.data_dir = folder_.Path() / ("replay-data-" + std::to_string(i));
        Session session(options_, err_);
        ASSERT_EQ(session.Start(), kExitOk) << err_.str();
        while (session.FramesRun() < frames && session.Frame())
            held[i] = held[i] || session.Paused();
        replayed[i] = Finish(session);
    }
    EXPECT_THAT(replayed[0], testing::HasSubstr("status=win frames=" + std::to_string(frames)));
    EXPECT_EQ(replayed[1], replayed[0]);
    EXPECT_FALSE(held[0]);
    EXPECT_TRUE(held[1]);
}

// The bot only looks and taps: the run it plays and a replay of its taps end
// alike, to the frame and the body (one object fewer: the bot's own). Level
// 6 with the rifle, where bullets and ragdolls are made and freed all the time:
// the bot's line-of-sight casts once brought the physics up to date in the middle
// of a frame, which changed the order of that frame's new bodies, and the replay
// ended elsewhere.
TEST_F(LevelLoopTest, TheBotsRunAndTheReplayOfItsTapsEndAlike) {
    auto report = [&](const char* name) {
        options_.data_dir = folder_.Path() / name;
        auto store =
            engine::KeyValueStore::Open(options_.data_dir / engine::KeyValueStore::kFileName);
        store->SetString("DefaultWeapon", "rifle");
        store->SetString("rifle", "available");
        store.reset();
        options_.report = folder_.Path() / (std::string(name) + ".json");
        {
            Session session(options_, err_);
            EXPECT_EQ(session.Start(), kExitOk) << err_.str();
            while (session.FramesRun() < options_.frames && session.Frame()) {
            }
            Finish(session);
        }
        std::ifstream file(*options_.report);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    options_.level = 6;
    options_.seed = 1;
    options_.autostart = true;
    options_.autoplay = true;
    options_.record = folder_.Path() / "bot.replay";
    std::string played = report("bot");
    ASSERT_THAT(played, testing::HasSubstr("\"status\": \"win\""));
    const int frames = NumberAfter(played, "\"frames\": ");
    const int objects = NumberAfter(played, "\"objects\": ");
    ASSERT_GT(frames, 0);

    options_.autoplay = false;
    options_.record.reset();
    options_.replay = folder_.Path() / "bot.replay";
    options_.frames = frames;
    std::string replayed = report("replay");
    // One object fewer: the bot's own. Its tallies are in its report only.
    std::string expected;
    std::istringstream lines(played);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"objects\": ") != std::string::npos)
            line = "  \"objects\": " + std::to_string(objects - 1) + ",";
        bool tally = false;
        for (const char* key : {"enemy_shots", "head_shots", "hits", "shots_fired"})
            tally = tally || line.find(std::string("\"") + key + "\": ") != std::string::npos;
        if (!tally) expected += line + "\n";
    }
    EXPECT_EQ(replayed, expected);
}

// A pause is for a level in play: on the menu, or while a replay plays, a
// request changes nothing.
TEST_F(LevelLoopTest, OnlyALevelInPlayPauses) {
    Session session(options_, err_);
    ASSERT_EQ(session.Start(), kExitOk) << err_.str();
    session.Frame();
    session.RequestPause();
    EXPECT_FALSE(session.Paused());
    Tap(session, "Screens/Main Menu/Play");
    session.RequestPause();
    EXPECT_TRUE(session.Paused());
    EXPECT_TRUE(session.World().FindObject("Screens/Pause"));
    session.RequestPause();  // twice: one pause
    session.Frame();         // the overlay is laid out
    Tap(session, "Screens/Pause/Card/Retry");
    session.Frame();
    EXPECT_FALSE(session.Paused());
    EXPECT_EQ(GameManager::Status, GameStatus::pause);  // the level again, on its menu
    Finish(session);
}

// Separate runs of the game on one data folder, as a player's days: the record
// is made once, the bar grows by a level not played last, and a replayed level
// keeps it.
TEST_F(LevelLoopTest, RunsOnOneDataFolderCarryTheProgressOn) {
    const std::string data = (folder_.Path() / "D").string();
    const std::vector<std::pair<int, float>> runs = {{1, 25.0f}, {1, 25.0f}, {2, 50.0f}};
    for (auto [level, percentage] : runs) {
        testing_support::Finished run = testing_support::RunBinaryIn(
            RAILSTRIKE_SOURCE_DIR, folder_.Path(),
            {"--headless", "--level", std::to_string(level), "--autostart", "--autoplay",
             "--frames", "12000", "--seed", "3", "--data-dir", data});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_THAT(run.out, testing::HasSubstr("status=win")) << level;
        auto store = engine::KeyValueStore::Open(folder_.Path() / "D" / "progress.db");
        EXPECT_EQ(store->GetString("FirstDataStatus"), "NotFirst");
        EXPECT_GT(store->GetInt("Money"), 0);
        EXPECT_FLOAT_EQ(store->GetFloat("CurrentPercentage"), percentage) << level;
        EXPECT_EQ(store->GetInt("LastLevel"), level - 1);
        EXPECT_EQ(store->GetString("DefaultWeapon"), "pistol");
    }
}

}  // namespace
}  // namespace railstrike
