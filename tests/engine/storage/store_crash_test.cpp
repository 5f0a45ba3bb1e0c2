// A writer killed with SIGKILL in the middle of its writes must lose none of
// the writes it saw return: that is what "committed at once" promises the game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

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

// Child side: writes k0, k1, ... and reports each index once SetInt returned.
// A warning means that write may not have committed, so it exits unreported.
[[noreturn]] void RunWriter(const fs::path& file, int round, int report_fd) {
    Log::SetSink([](LogLevel level, std::string_view) {
        if (level != LogLevel::Info) _exit(3);
    });
    auto store = KeyValueStore::Open(file);
    if (!store->IsPersistent()) _exit(4);
    for (int32_t i = 0; i < kMaxWrites; ++i) {
        store->SetInt(KeyFor(i), ValueFor(round, i));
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

Round KillWriterAfter(const fs::path& file, int round, int32_t kill_after) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        RunWriter(file, round, fds[1]);
    }
    close(fds[1]);
    Round result;
    int32_t index = 0;
    while (result.reported < kill_after && ReadReport(fds[0], index)) {
        EXPECT_EQ(index, result.reported);
        ++result.reported;
    }
    kill(child, SIGKILL);
    // Reports already in the pipe when the kill landed are committed writes too.
    while (ReadReport(fds[0], index))
        ++result.reported;
    close(fds[0]);
    waitpid(child, &result.status, 0);
    return result;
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
    ScratchFolder folder;
    fs::path file = folder / KeyValueStore::kFileName;
    // Later rounds overwrite the earlier keys and run past the WAL's automatic
    // checkpoint (1000 pages), so some kills land in a checkpoint.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t kill_after = 200 + round * 250;
        Round result = KillWriterAfter(file, round, kill_after);
        ASSERT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL)
            << "writer stopped by itself, exit code " << WEXITSTATUS(result.status);
        ASSERT_GE(result.reported, kill_after);
        ExpectEveryReportedWrite(file, round, result.reported);
    }
}

}  // namespace
}  // namespace engine
