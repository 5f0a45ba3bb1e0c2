// The game itself killed with SIGKILL while it plays and writes its progress
// (money for each hit, the bar and the level at a level's start, the carried
// weapon, the player record): after every kill the store reopens through our
// API without a warning, passes SQLite's integrity check, and every key holds a
// value the game could have committed, with nothing committed earlier lost.
//
// Rounds go on from one data folder, as a player's runs do, and cycle levels 1
// to 3 so that the bar moves. Three whole runs first give each level's takings
// (a run's play does not depend on the stored progress: same seed, same pistol),
// which bound what a killed run can have added. RAILSTRIKE_GAME_KILL_ROUNDS sets
// the number of kills (scripts/game-kill-test runs more), RAILSTRIKE_GAME_KILL_SEED
// their moments.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/key_value_store.hpp"
#include "storage_test_support.hpp"

namespace railstrike {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::KeyValueStore;
using engine::testing::CapturedWarnings;
using engine::testing::OtherConnection;
using engine::testing::ScratchFolder;

constexpr int kLevels = 3;
const std::set<std::string> kWeapons = {"bow",    "crossbow", "disc_thrower",
                                        "pistol", "rifle",    "slicer"};
// Every key a level run may write besides one per owned weapon.
const std::set<std::string> kProgressKeys = {
    "FirstDataStatus",  "Money",        "CurrentPercentage", "LastLevel",
    "DefaultWeapon",    "CurrentLevel", "Percentage",        "CurrentUnlock",
    "analytics.outbox", "app.version",  "remote.values"};

// Starts a level run of the real game on `data`, its output thrown away.
pid_t StartGame(int level, const fs::path& data) {
    std::vector<std::string> args = {
        RAILSTRIKE_BINARY, "--headless", "--level",    std::to_string(level),
        "--autostart",     "--autoplay", "--frames",   "12000",
        "--seed",          "3",          "--data-dir", data.string()};
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(RAILSTRIKE_SOURCE_DIR) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// What the store holds, read through our API; the key list and the integrity
// check through a second connection.
struct Progress {
    std::map<std::string, std::string> kinds;  // key -> kind, every key
    std::optional<int32_t> money;
    std::optional<int32_t> last_level;
    std::optional<float> percentage;
    std::string first_data_status;
    std::string default_weapon;
    std::set<std::string> owned;  // weapon keys holding "available"
};

Progress ReadProgress(const fs::path& file) {
    Progress progress;
    {
        CapturedWarnings warnings;
        auto store = KeyValueStore::Open(file);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(warnings.Lines().empty()) << warnings.Lines().front();
        if (store->HasKey("Money")) progress.money = store->GetInt("Money", -1);
        if (store->HasKey("LastLevel")) progress.last_level = store->GetInt("LastLevel", -1);
        if (store->HasKey("CurrentPercentage"))
            progress.percentage = store->GetFloat("CurrentPercentage", -1.0f);
        progress.first_data_status = store->GetString("FirstDataStatus");
        progress.default_weapon = store->GetString("DefaultWeapon");
        for (const std::string& weapon : kWeapons)
            if (store->HasKey(weapon)) {
                EXPECT_EQ(store->GetString(weapon), "available") << weapon;
                progress.owned.insert(weapon);
            }
        EXPECT_TRUE(warnings.Lines().empty()) << warnings.Lines().front();
    }
    OtherConnection other(file);
    EXPECT_EQ(other.Query("PRAGMA integrity_check"), "ok");
    std::istringstream rows(
        other.Query("SELECT group_concat(key || ' ' || kind, char(10)) FROM entries"));
    std::string key, kind;
    while (rows >> key >> kind)
        progress.kinds[key] = kind;
    return progress;
}

// The bar after a level that was not the one played last: one step of 25, a
// full bar starting over with one step.
float NextPercentage(float stored) {
    return stored + 25.0f > 100.0f ? 25.0f : stored + 25.0f;
}

// What the parent knows was committed before a round.
struct Known {
    bool exists = false;  // the store file has been made
    std::optional<int32_t> money;
    std::optional<int32_t> last_level;
    float percentage = 0.0f;
    bool record = false;  // FirstDataStatus seen
    std::string default_weapon;
    std::set<std::string> owned;
};

// Checks what a round of `level` (killed or not) left against what was known
// before it, `takings` bounding the money a run of that level adds; then brings
// `known` up to date.
void ExpectCouldHaveCommitted(const Progress& now, int level, int32_t takings, Known& known) {
    for (const auto& [key, kind] : now.kinds) {
        bool weapon = kWeapons.contains(key);
        EXPECT_TRUE(weapon || kProgressKeys.contains(key)) << "a key no run writes: " << key;
        const char* expected = "string";
        if (key == "Money" || key == "LastLevel" || key == "CurrentLevel") expected = "int";
        if (key == "CurrentPercentage" || key == "Percentage") expected = "float";
        EXPECT_EQ(kind, expected) << key;
    }
    EXPECT_TRUE(now.first_data_status == "NotFirst" ||
                (!known.record && now.first_data_status.empty()))
        << "a player record of \"" << now.first_data_status << "\"";

    if (known.money) {
        ASSERT_TRUE(now.money) << "the money went";
        EXPECT_GE(*now.money, *known.money) << "the money went back";
        EXPECT_LE(*now.money, *known.money + takings)
            << "more money than a run of level " << level << " takes";
    } else if (now.money) {
        EXPECT_GE(*now.money, 0);
        EXPECT_LE(*now.money, takings);
    }

    // At a level's start the bar moves (unless the level is the one played
    // last), then the level is written: either, both or neither may be in.
    const int32_t started = level - 1;
    const bool replayed = known.last_level == started && known.percentage != 0.0f;
    const float moved = replayed ? known.percentage : NextPercentage(known.percentage);
    const float percentage = now.percentage.value_or(0.0f);
    ASSERT_TRUE(now.last_level || !known.last_level) << "the last level went";
    if (now.last_level == started) {
        EXPECT_EQ(percentage, moved) << "the level is in, so the bar is";
    } else {
        EXPECT_EQ(now.last_level, known.last_level) << "a last level no run wrote";
        EXPECT_TRUE(percentage == known.percentage || percentage == moved)
            << "a bar of " << percentage << " after " << known.percentage;
    }

    EXPECT_TRUE(kWeapons.contains(now.default_weapon) ||
                (known.default_weapon.empty() && now.default_weapon.empty()))
        << "a carried weapon of \"" << now.default_weapon << "\"";
    for (const std::string& weapon : known.owned)
        EXPECT_TRUE(now.owned.contains(weapon)) << "a weapon owned went: " << weapon;

    known.money = now.money;
    known.last_level = now.last_level;
    known.percentage = percentage;
    known.record = !now.first_data_status.empty();
    known.default_weapon = now.default_weapon;
    known.owned = now.owned;
}

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

TEST(GameKill, KilledWhilePlayingTheGameLosesNoCommittedProgress) {
    const int rounds = EnvironmentNumber("RAILSTRIKE_GAME_KILL_ROUNDS", 24);
    const int seed = EnvironmentNumber("RAILSTRIKE_GAME_KILL_SEED", 1);
    std::mt19937 random(static_cast<uint32_t>(seed));
    ScratchFolder folder;
    const fs::path data = folder / "D";
    const fs::path file = data / KeyValueStore::kFileName;
    Known known;

    // Whole runs: each level's takings, and how long its run lasts.
    std::array<int32_t, kLevels + 1> takings{};
    std::array<int64_t, kLevels + 1> span{};  // microseconds
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("the whole run of level " + std::to_string(level));
        Clock::time_point start = Clock::now();
        int status = Wait(StartGame(level, data));
        span[level] =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        Progress now = ReadProgress(file);
        ASSERT_TRUE(now.money);
        takings[level] = *now.money - known.money.value_or(0);
        ExpectCouldHaveCommitted(now, level, takings[level], known);
        ASSERT_EQ(known.last_level, level - 1);
        ASSERT_GT(takings[level], 0) << "a won level pays for its hits";
    }

    int finished = 0;
    int changed = 0;
    for (int round = 1; round <= rounds && !::testing::Test::HasFailure(); ++round) {
        const int level = 1 + round % kLevels;
        SCOPED_TRACE("round " + std::to_string(round) + " (level " + std::to_string(level) +
                     ") of seed " + std::to_string(seed));
        // A quarter of the kills land in the first tenth of a run (start-up, the
        // store opening, the level's first writes); the rest anywhere in it.
        const bool early = random() % 4 == 0;
        const int64_t within = std::max<int64_t>(1, early ? span[level] / 10 : span[level]);
        const std::chrono::microseconds delay(static_cast<int64_t>(random()) % within);
        pid_t child = StartGame(level, data);
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = Wait(child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "a run stopped by itself with an error";
            ++finished;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        }
        const std::optional<int32_t> money_before = known.money;
        ExpectCouldHaveCommitted(ReadProgress(file), level, takings[level], known);
        changed += known.money != money_before;
    }
    std::printf(
        "game kill test: %d kills (seed %d), %d runs ended before their kill, %d rounds "
        "changed the money, nothing committed lost\n",
        rounds, seed, finished, changed);
}

}  // namespace
}  // namespace railstrike
