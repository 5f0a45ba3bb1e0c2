// A writer killed with SIGKILL in the middle of its writes must lose none of
// the writes it saw return: that is what "committed at once" promises the game.
// Kills after set counts of writes, then at random moments.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.hpp"
#include "engine/storage/key_value_store.hpp"
#include "storage_test_support.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::CapturedWarnings;
using testing::OtherConnection;
using testing::ScratchFolder;

constexpr int32_t kMaxWrites = 1'000'000;  // far more than a round lets the writer do

// Distinct per round, so a value left over from an earlier round is caught.
int32_t ValueFor(int round, int32_t index) {
    return round * kMaxWrites + index;
}

std::string KeyFor(int32_t index) {
    return std::string("k").append(std::to_string(index));
}

// One write of a child's sequence: write `index` of round `round`.
using WriteStep = void (*)(KeyValueStore& store, int round, int32_t index);

// Child side: makes writes 0, 1, ... and reports each index once its set
// returned. A warning means that write may not have committed, so it exits
// unreported.
[[noreturn]] void RunWriter(const fs::path& file, int round, WriteStep step, int report_fd) {
    Log::SetSink([](LogLevel level, std::string_view) {
        if (level != LogLevel::Info) _exit(3);
    });
    auto store = KeyValueStore::Open(file);
    if (!store->IsPersistent()) _exit(4);
    for (int32_t i = 0; i < kMaxWrites; ++i) {
        step(*store, round, i);
        if (write(report_fd, &i, sizeof i) != sizeof i) _exit(5);
    }
    _exit(0);
}

// False at end of stream. Reports are written whole (4 bytes < PIPE_BUF).
bool ReadReport(int fd, int32_t& index) {
    ssize_t got = 0;
    do {
        got = read(fd, &index, sizeof index);
    } while (got < 0 && errno == EINTR);
    return got == sizeof index;
}

struct Round {
    int32_t reported = 0;  // indices 0..reported-1 were reported committed
    int status = 0;
};

// When the parent kills the writer: once it has `after_reports` reports, or
// (after_reports < 0) `delay` after starting it.
struct KillMoment {
    int32_t after_reports = -1;
    std::chrono::microseconds delay{0};
};

Round KillWriter(const fs::path& file, int round, WriteStep step, KillMoment moment) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        RunWriter(file, round, step, fds[1]);
    }
    close(fds[1]);
    Round result;
    int32_t index = 0;
    auto note = [&] {
        EXPECT_EQ(index, result.reported);
        ++result.reported;
    };
    if (moment.after_reports >= 0) {
        while (result.reported < moment.after_reports && ReadReport(fds[0], index))
            note();
    } else {
        // A full pipe only blocks the writer: one write at most is then committed
        // and not reported, as with any kill.
        std::this_thread::sleep_for(moment.delay);
    }
    kill(child, SIGKILL);
    // Reports already in the pipe when the kill landed are committed writes too.
    while (ReadReport(fds[0], index))
        note();
    close(fds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

void WriteKey(KeyValueStore& store, int round, int32_t index) {
    store.SetInt(KeyFor(index), ValueFor(round, index));
}

void ExpectEveryReportedWrite(const fs::path& file, int round, int32_t reported) {
    CapturedWarnings warnings;
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(warnings.Lines().empty());
    int32_t missing = 0;
    for (int32_t i = 0; i < reported; ++i) {
        if (store->GetInt(KeyFor(i), -1) == ValueFor(round, i)) continue;
        if (missing++ == 0) ADD_FAILURE() << "first lost write: " << KeyFor(i);
    }
    EXPECT_EQ(missing, 0) << "of " << reported << " reported writes";
    OtherConnection other(file);
    EXPECT_EQ(other.Query("PRAGMA integrity_check"), "ok");
}

TEST(StorageCrash, KilledWriterLosesNoReportedWrite) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "kills a writer process, which WebAssembly cannot start";
#endif
    ScratchFolder folder;
    fs::path file = folder / KeyValueStore::kFileName;
    // Later rounds overwrite the earlier keys and run past the WAL's automatic
    // checkpoint (1000 pages), so some kills land in a checkpoint.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t kill_after = 200 + round * 250;
        Round result = KillWriter(file, round, WriteKey, {kill_after});
        ASSERT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL)
            << "writer stopped by itself, exit code " << WEXITSTATUS(result.status);
        ASSERT_GE(result.reported, kill_after);
        ExpectEveryReportedWrite(file, round, result.reported);
    }
}

// Random kills ---------------------------------------------------------------
//
// The writer cycles through kSlots keys, ints and strings of many lengths in
// turn (so pages split, overflow and the WAL checkpoints), and is killed at a
// random moment: sometimes while it is still opening the store, mostly in the
// middle of its writes. After each kill the store is reopened through our API
// and every key must hold what the parent knows was committed: the last
// reported write, everything before it, and nothing else changed. Only the
// write in flight (committed, maybe, but not yet reported) may be either.
// Rounds go on from the same file, so each starts from what the kills before
// it left. RAILSTRIKE_STORE_CRASH_ROUNDS sets the count (scripts/store-crash-test
// runs 1,000), RAILSTRIKE_STORE_CRASH_SEED the moments.

constexpr int32_t kSlots = 256;

struct Written {
    bool is_int = true;
    int32_t number = 0;
    std::string text;

    friend bool operator==(const Written&, const Written&) = default;
};

Written WriteFor(int round, int32_t index) {
    if (index % 2 == 0) return {true, ValueFor(round, index), ""};
    std::string text = "r" + std::to_string(round) + ":" + std::to_string(index) + ":";
    text.append(static_cast<std::size_t>(index * 131 % 1500), static_cast<char>('a' + index % 26));
    return {false, 0, text};
}

std::string SlotKey(int32_t index) {
    return std::string("slot").append(std::to_string(index % kSlots));
}

void WriteSlot(KeyValueStore& store, int round, int32_t index) {
    Written value = WriteFor(round, index);
    if (value.is_int) {
        store.SetInt(SlotKey(index), value.number);
    } else {
        store.SetString(SlotKey(index), value.text);
    }
}

std::optional<Written> Read(const KeyValueStore& store, const std::string& key, bool is_int) {
    if (!store.HasKey(key)) return std::nullopt;
    if (is_int) return Written{true, store.GetInt(key), ""};
    return Written{false, 0, store.GetString(key)};
}

// What the parent knows each slot holds; nullopt where nothing was written yet.
using Slots = std::vector<std::optional<Written>>;

// Checks the reopened store against `slots` after a round that reported
// `reported` writes, and brings `slots` up to date.
void ExpectCommittedSlots(const fs::path& file, int round, int32_t reported, Slots& slots) {
    for (int32_t i = 0; i < reported; ++i)
        slots[static_cast<std::size_t>(i % kSlots)] = WriteFor(round, i);
    CapturedWarnings warnings;
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(warnings.Lines().empty()) << warnings.Lines().front();
    if (reported > 0) {
        Written last = WriteFor(round, reported - 1);
        EXPECT_EQ(Read(*store, SlotKey(reported - 1), last.is_int), last)
            << "the last reported write, " << SlotKey(reported - 1) << " of write " << reported - 1;
    }
    Written in_flight = WriteFor(round, reported);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        std::optional<Written>& known = slots[static_cast<std::size_t>(slot)];
        bool flying = slot == reported % kSlots;
        std::optional<Written> read =
            Read(*store, SlotKey(slot), known ? known->is_int : in_flight.is_int);
        if (flying && read == in_flight) known = in_flight;
        EXPECT_EQ(read, known) << SlotKey(slot) << " after " << reported << " reported writes";
    }
    OtherConnection other(file);
    EXPECT_EQ(other.Query("PRAGMA integrity_check"), "ok");
}

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

TEST(StorageCrash, RandomKillsLoseNoCommittedWrite) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "kills a writer process, which WebAssembly cannot start";
#endif
    const int rounds = EnvironmentNumber("RAILSTRIKE_STORE_CRASH_ROUNDS", 30);
    const int seed = EnvironmentNumber("RAILSTRIKE_STORE_CRASH_SEED", 1);
    std::mt19937 random(static_cast<uint32_t>(seed));
    ScratchFolder folder;
    fs::path file = folder / KeyValueStore::kFileName;
    Slots slots(kSlots);
    int during_open = 0;
    int64_t committed = 0;
    for (int round = 1; round <= rounds && !::testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        // A quarter of the kills come within 2 ms of the start, mostly inside Open.
        bool early = random() % 4 == 0;
        std::chrono::microseconds delay(early ? random() % 2000 : 2000 + random() % 38000);
        Round result = KillWriter(file, round, WriteSlot, {-1, delay});
        ASSERT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL)
            << "writer stopped by itself, exit code " << WEXITSTATUS(result.status);
        ExpectCommittedSlots(file, round, result.reported, slots);
        during_open += result.reported == 0;
        committed += result.reported;
    }
    std::printf(
        "store crash test: %d rounds (seed %d), %d kills before the first write "
        "returned, %lld reported writes, none lost\n",
        rounds, seed, during_open, static_cast<long long>(committed));
}

}  // namespace
}  // namespace engine
