// Bad files, locked files, unusable folders and failing writes: the store must
// keep the game running, lose nothing, and say what happened in one line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.hpp"
#include "storage_test_support.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::CapturedWarnings;
using ::testing::HasSubstr;
using testing::OtherConnection;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

std::string Quoted(const fs::path& path) {
    return std::string("\"").append(path.string()).append("\"");
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// "progress.db.corrupt-" + YYYYMMDD-HHMMSS + suffix.
bool IsAsideName(const std::string& name, const std::string& suffix) {
    const std::string prefix = "progress.db.corrupt-";
    const std::string stamp = "dddddddd-dddddd";
    if (name.size() != prefix.size() + stamp.size() + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(prefix.size() + stamp.size(), suffix.size(), suffix) != 0) return false;
    for (size_t i = 0; i < stamp.size(); ++i) {
        char c = name[prefix.size() + i];
        if (stamp[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != '-') return false;
    }
    return true;
}

// A store of a few dozen pages, closed so the main file holds all of it.
std::string WriteRealStore(const fs::path& file) {
    auto store = KeyValueStore::Open(file);
    for (int i = 0; i < 400; ++i) {
        store->SetString("key" + std::to_string(i),
                         std::string(200, static_cast<char>('a' + i % 26)));
    }
    store.reset();
    return ReadBytes(file);
}

// Each returns the bytes it left at file.
std::string WriteText(const fs::path& file) {
    WriteBytes(file, "Money=100\nLevel=3\n");
    return ReadBytes(file);
}

std::string WriteRandomBytes(const fs::path& file) {
    std::mt19937 random(7);
    std::string bytes(16384, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    WriteBytes(file, bytes);
    return bytes;
}

std::string WriteHeaderThenGarbage(const fs::path& file) {
    std::string bytes("SQLite format 3\0", 16);
    bytes += std::string(8192 - 16, '\x5a');
    WriteBytes(file, bytes);
    return bytes;
}

std::string WriteTruncatedStore(const fs::path& file) {
    std::string bytes = WriteRealStore(file);
    bytes.resize(bytes.size() / 2 / 4096 * 4096);
    WriteBytes(file, bytes);
    return bytes;
}

std::string WriteStoreWithOverwrittenPage(const fs::path& file) {
    std::string bytes = WriteRealStore(file);
    size_t page = bytes.size() / 2 / 4096 * 4096;
    bytes.replace(page, 4096, std::string(4096, '\xff'));
    WriteBytes(file, bytes);
    return bytes;
}

// A healthy database of some other program, whose entries table has another shape.
std::string WriteForeignDatabase(const fs::path& file) {
    {
        OtherConnection other(file);
        other.Exec("CREATE TABLE entries (id INTEGER PRIMARY KEY, title TEXT)");
        other.Exec("INSERT INTO entries (title) VALUES ('not ours')");
    }
    return ReadBytes(file);
}

struct BadFile {
    const char* name;
    std::string (*write)(const fs::path& file);
};

void PrintTo(const BadFile& bad_file, std::ostream* out) {
    *out << bad_file.name;
}

class StorageUnreadableFile : public ::testing::TestWithParam<BadFile> {
  protected:
    ScratchFolder folder_;
    fs::path file_ = folder_ / KeyValueStore::kFileName;
};

TEST_P(StorageUnreadableFile, IsMovedAsideUntouchedAndReplacedByAFreshStore) {
    const std::string original = GetParam().write(file_);
    ASSERT_FALSE(original.empty());
    CapturedWarnings warnings;
    auto store = KeyValueStore::Open(file_);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->File(), file_);

    // SQLite may have created companions for it; those moved along and are not counted.
    std::vector<std::string> asides;
    for (const std::string& name : folder_.Names()) {
        if (IsAsideName(name, "")) {
            asides.push_back(name);
        }
    }
    ASSERT_EQ(asides.size(), 1u) << ::testing::PrintToString(folder_.Names());
    fs::path aside = folder_ / asides[0];
    EXPECT_EQ(ReadBytes(aside), original);

    ASSERT_EQ(warnings.Lines().size(), 1u);
    EXPECT_THAT(warnings.Lines()[0], HasSubstr(Quoted(file_)));
    EXPECT_THAT(warnings.Lines()[0], HasSubstr(Quoted(aside)));
    EXPECT_THAT(warnings.Lines()[0], HasSubstr("fresh store"));

    EXPECT_FALSE(store->HasKey("key1"));
    store->SetInt("Money", 5);
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("Money"), 5);
    EXPECT_EQ(warnings.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StorageUnreadableFile,
    ::testing::Values(BadFile{"Text", WriteText}, BadFile{"RandomBytes", WriteRandomBytes},
                      BadFile{"HeaderThenGarbage", WriteHeaderThenGarbage},
                      BadFile{"TruncatedStore", WriteTruncatedStore},
                      BadFile{"OverwrittenPage", WriteStoreWithOverwrittenPage},
                      BadFile{"ForeignDatabase", WriteForeignDatabase}),
    [](const auto& info) { return std::string(info.param.name); });

class StorageRecovery : public ::testing::Test {
  protected:
    ScratchFolder folder_;
    CapturedWarnings warnings_;
    fs::path file_ = folder_ / KeyValueStore::kFileName;
};

// A -wal left next to the fresh store would be replayed into it, and may hold
// the player's latest commits: it must travel with the main file, unchanged.
TEST_F(StorageRecovery, CompanionFilesMoveWithTheUnreadableFile) {
    const std::string main = WriteRandomBytes(file_);
    WriteBytes(folder_ / "progress.db-wal", "wal bytes");
    WriteBytes(folder_ / "progress.db-shm", "shm bytes");
    auto store = KeyValueStore::Open(file_);
    ASSERT_TRUE(store->IsPersistent());
    ASSERT_EQ(warnings_.Lines().size(), 1u);

    std::string aside;
    for (const std::string& name : folder_.Names()) {
        if (Contains(name, "corrupt") && !Contains(name, "-wal") && !Contains(name, "-shm")) {
            aside = name;
        }
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadBytes(folder_ / aside), main);
    EXPECT_EQ(ReadBytes(folder_ / (aside + "-wal")), "wal bytes");
    // The -shm is only an index SQLite rebuilds when it opens the file; it moves
    // along but its bytes are not kept.
    EXPECT_TRUE(fs::exists(folder_ / (aside + "-shm")));
    EXPECT_NE(ReadBytes(folder_ / "progress.db-wal"), "wal bytes");
}

std::string LocalTimestamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

TEST_F(StorageRecovery, TakenAsideNameGetsACounter) {
    // Cover the seconds the open can fall in, so the plain name is always taken.
    std::vector<fs::path> taken;
    std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 1; t <= now + 3; ++t) {
        taken.push_back(folder_ / ("progress.db.corrupt-" + LocalTimestamp(t)));
        WriteBytes(taken.back(), "earlier");
    }
    const std::string original = WriteText(file_);
    auto store = KeyValueStore::Open(file_);
    ASSERT_TRUE(store->IsPersistent());

    for (const fs::path& earlier : taken)
        EXPECT_EQ(ReadBytes(earlier), "earlier");
    std::vector<std::string> counted;
    for (const std::string& name : folder_.Names()) {
        if (IsAsideName(name, "-2")) {
            counted.push_back(name);
        }
    }
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(ReadBytes(folder_ / counted[0]), original);
}

TEST_F(StorageRecovery, EmptyFileIsANewStoreNotACorruptOne) {
    WriteBytes(file_, "");
    auto store = KeyValueStore::Open(file_);
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("Level", 2);
    EXPECT_EQ(store->GetInt("Level"), 2);
    EXPECT_TRUE(warnings_.Lines().empty());
    for (const std::string& name : folder_.Names())
        EXPECT_FALSE(Contains(name, "corrupt"));
}

// Another process holds the write lock past the busy timeout: the file is fine,
// so it stays where it is, and this run plays from memory.
TEST_F(StorageRecovery, LockedStoreFallsBackToMemoryAndKeepsTheFile) {
    for (bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "WAL store" : "rollback-journal store");
        KeyValueStore::Open(file_)->SetInt("Money", 100);
        OtherConnection other(file_);
        if (!wal) other.Exec("PRAGMA journal_mode=DELETE");
        other.Exec("BEGIN EXCLUSIVE");
        warnings_.Clear();

        auto store = KeyValueStore::Open(file_);
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_TRUE(store->File().empty());
        ASSERT_EQ(warnings_.Lines().size(), 1u);
        EXPECT_THAT(warnings_.Lines()[0], HasSubstr("will not be saved"));
        EXPECT_THAT(warnings_.Lines()[0], HasSubstr(Quoted(file_)));
        EXPECT_THAT(warnings_.Lines()[0], HasSubstr("locked"));
        store->SetInt("Money", 7);  // playable, from memory
        EXPECT_EQ(store->GetInt("Money"), 7);

        other.Exec("COMMIT");
        for (const std::string& name : folder_.Names())
            EXPECT_FALSE(Contains(name, "corrupt"));
        auto after = KeyValueStore::Open(file_);
        EXPECT_TRUE(after->IsPersistent());
        EXPECT_EQ(after->GetInt("Money"), 100);
    }
}

// Paths that fail for root too (tests run as root in CI, where permissions do not stop writes).
TEST_F(StorageRecovery, UnusablePathFallsBackToMemoryAndMovesNothing) {
    WriteBytes(folder_ / "blocker", "a regular file");
    fs::create_directories(folder_ / "folder.db");
    const fs::path paths[] = {
        folder_ / "blocker" / "railstrike" / KeyValueStore::kFileName,  // parent is a file
        folder_ / "folder.db",                                          // store is a folder
    };
    const std::vector<std::string> before = folder_.Names();
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path);
        warnings_.Clear();
        auto store = KeyValueStore::Open(path);
        EXPECT_FALSE(store->IsPersistent());
        ASSERT_EQ(warnings_.Lines().size(), 1u);
        EXPECT_THAT(warnings_.Lines()[0], HasSubstr("will not be saved"));
        EXPECT_THAT(warnings_.Lines()[0], HasSubstr(Quoted(path)));
        store->SetString("Weapon", "laser");
        EXPECT_EQ(store->GetString("Weapon"), "laser");
    }
    EXPECT_EQ(folder_.Names(), before);
    EXPECT_EQ(ReadBytes(folder_ / "blocker"), "a regular file");
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.db"));
}

TEST_F(StorageRecovery, EmptyPathFallsBackToMemory) {
    auto store = KeyValueStore::Open({});
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(warnings_.Lines().size(), 1u);
    EXPECT_THAT(warnings_.Lines()[0], HasSubstr("will not be saved"));
}

// Lowers the file size limit so growing any file fails the way a full disk
// does (EFBIG instead of ENOSPC); this also holds for root.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(StorageRecovery, FailedWriteIsReportedAndKeepsThePreviousValue) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "needs a file size limit (setrlimit), which node does not apply";
#endif
    auto store = KeyValueStore::Open(file_);
    store->SetString("Save", "before");
    {
        FileSizeLimit limit(0);
        store->SetString("Save", std::string(1 << 20, 'x'));
    }
    ASSERT_EQ(warnings_.Lines().size(), 1u);
    EXPECT_THAT(warnings_.Lines()[0], HasSubstr("\"Save\""));
    EXPECT_THAT(warnings_.Lines()[0], HasSubstr("not saved"));
    EXPECT_EQ(store->GetString("Save"), "before");

    store->SetString("Save", "after");
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(file_)->GetString("Save"), "after");
    EXPECT_EQ(warnings_.Lines().size(), 1u);
}

}  // namespace
}  // namespace engine
