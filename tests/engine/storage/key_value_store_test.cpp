// Values, kinds, keys and persistence of a healthy store.

#include "engine/storage/key_value_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/std_compat.hpp"
#include "storage_test_support.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::CapturedWarnings;
using testing::OtherConnection;
using testing::ScratchFolder;

// Checks KeyValueStore against a real database file: values are written through the typed setters,
// the store is closed and reopened, and the getters must return the same values from disk. The
// fixture gives each test its own folder, an open store and a record of logged warnings, which
// many tests expect to stay empty. A second SQLite connection looks at the file directly where the
// getters can't tell enough. The StorageOpen tests work without the fixture and cover how paths,
// working folder and environment decide where a store lives.
class StorageValues : public ::testing::Test {
  protected:
    void Reopen() {
        // Closes the old store before opening the new one. Assigning directly would open the
        // second while the first still held the file, and would not show what a fresh run finds.
        store_.reset();
        store_ = KeyValueStore::Open(file_);
        ASSERT_TRUE(store_->IsPersistent());
    }

    ScratchFolder folder_;
    CapturedWarnings warnings_;
    fs::path file_ = folder_ / KeyValueStore::kFileName;
    // Order matters here: the path needs folder_, and the store needs the path. Destruction runs
    // in reverse, so the store closes before its folder is removed, and warnings_ is listening for
    // the store's whole life.
    std::unique_ptr<KeyValueStore> store_ = KeyValueStore::Open(file_);
};

TEST_F(StorageValues, IntsRoundTripThroughTheFile) {
    const std::vector<int32_t> values = {
        0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (size_t i = 0; i < values.size(); ++i)
        store_->SetInt("int" + std::to_string(i), values[i]);
    // Pass 0 reads from the store that wrote the values, pass 1 from one reopened on the same
    // file. The fallback 7 is not among the values, so a lost entry can't pass unnoticed.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(store_->GetInt("int" + std::to_string(i), 7), values[i]) << "pass " << pass;
        }
        Reopen();
    }
    EXPECT_TRUE(warnings_.Lines().empty());
}

TEST_F(StorageValues, FloatsRoundTripBitExactThroughTheFile) {
    using limits = std::numeric_limits<float>;
    // Chosen for the edges of float: signed zeros, the smallest denormals, infinities and values
    // with no exact binary form. 16777217 is 2^24 + 1, which a float can't hold, so the literal is
    // already rounded to 16777216 before it is stored.
    const std::vector<float> values = {0.0f,
                                       -0.0f,
                                       limits::denorm_min(),
                                       -limits::denorm_min(),
                                       limits::min(),
                                       limits::max(),
                                       -limits::max(),
                                       limits::infinity(),
                                       -limits::infinity(),
                                       0.1f,
                                       1.0f / 3.0f,
                                       std::nextafter(1.0f, 2.0f),
                                       16777217.0f,
                                       -123456.789f};
    for (size_t i = 0; i < values.size(); ++i) {
        store_->SetFloat("float" + std::to_string(i), values[i]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < values.size(); ++i) {
            float read = store_->GetFloat("float" + std::to_string(i), 99.0f);
            // Compares bits because == treats 0.0f and -0.0f as equal and would miss a lost sign.
            EXPECT_EQ(engine::BitCast<uint32_t>(read), engine::BitCast<uint32_t>(values[i]))
                << "value " << values[i] << " read " << read << " pass " << pass;
        }
        Reopen();
    }
}

TEST_F(StorageValues, NanIsKeptAsAFloat) {
    // SQLite turns a NaN bound as a double into NULL, so this value is easily lost on the way to
    // the file.
    store_->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();
    // The fallback is an ordinary number, so a NaN here proves that the entry was found. The int
    // and string getters must still see a float and give their own fallbacks.
    EXPECT_TRUE(std::isnan(store_->GetFloat("nan", 1.0f)));
    EXPECT_EQ(store_->GetInt("nan", 5), 5);
    EXPECT_EQ(store_->GetString("nan", "x"), "x");
}

TEST_F(StorageValues, StringsRoundTripByteExactThroughTheFile) {
    // Covers quotes, SQL text, UTF-8, control characters, outer spaces, format and parameter
    // marks, and a string of 1 MiB. The UTF-8 literal is split before "e" because that letter
    // would otherwise be read as another digit of the \x9F escape.
    const std::vector<std::string> values = {
        "",
        "plain",
        "it's a \"quoted\" `value`",
        "'); DROP TABLE entries; --",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80",
        "line\nbreak\ttab\rreturn",
        "  padded  ",
        "%s%n%d \\ \\\\ ?1 :name @x $y",
        std::string(1 << 20, 'z'),
    };
    for (size_t i = 0; i < values.size(); ++i)
        store_->SetString("str" + std::to_string(i), values[i]);
    // A default string_view has a null data pointer, which SQLite would bind as NULL. It must be
    // stored as an empty string, so the key exists and the fallback is not used.
    store_->SetString("null-view", std::string_view{});
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(store_->GetString("str" + std::to_string(i), "fallback"), values[i])
                << "value " << i << " pass " << pass;
        }
        EXPECT_TRUE(store_->HasKey("null-view"));
        EXPECT_EQ(store_->GetString("null-view", "fallback"), "");
        Reopen();
    }
}

// Keys are compared byte for byte and never parsed: each of these is its own
// entry, and none of them disturbs the table.
TEST_F(StorageValues, OddAndHostileKeysAreDistinctAndHarmless) {
    // Neighbours differ by little, such as case or a trailing space. "%", "_" and "*" are pattern
    // characters in SQL's LIKE and GLOB, and would match other keys if a lookup used patterns.
    const std::vector<std::string> keys = {
        "",
        " ",
        "Money",
        "money",
        "Money ",
        "a'b",
        "a\"b",
        "'; DROP TABLE entries; --",
        "\"); DELETE FROM entries; --",
        "%",
        "_",
        "*",
        "?1",
        "key with spaces",
        "\xE3\x81\x8A\xE9\x87\x91",
        std::string(10000, 'k'),
    };
    for (size_t i = 0; i < keys.size(); ++i)
        store_->SetInt(keys[i], static_cast<int32_t>(i) + 100);
    store_->SetInt(std::string_view{}, 100);  // same key as "": empty, not NULL
    Reopen();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each key holds its index plus 100, so "Money" reads 102 and "money" 103. If two keys
        // shared an entry, the later write would show up under the earlier key.
        EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key " << keys[i];
    }
    // If "%" acted as a wildcard here, this delete would also remove "_" and "Money", which are
    // checked below.
    store_->DeleteKey("%");
    store_->DeleteKey("'; DROP TABLE entries; --");
    EXPECT_FALSE(store_->HasKey("%"));
    EXPECT_TRUE(store_->HasKey("_"));
    EXPECT_TRUE(store_->HasKey("Money"));
    EXPECT_TRUE(warnings_.Lines().empty());
}

TEST_F(StorageValues, MissingKeysReadTheFallback) {
    store_->SetInt("present", 1);
    EXPECT_EQ(store_->GetInt("absent"), 0);
    EXPECT_EQ(store_->GetInt("absent", -9), -9);
    EXPECT_EQ(store_->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store_->GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store_->GetString("absent"), "");
    EXPECT_EQ(store_->GetString("absent", "none"), "none");
    EXPECT_FALSE(store_->HasKey("absent"));
    // Differs from the stored "present" in its first letter only, so key lookup must be
    // case-sensitive.
    EXPECT_FALSE(store_->HasKey("Present"));
}

// Each row writes one kind, then checks what every getter reads.
TEST_F(StorageValues, ReadingAnotherKindGivesTheFallback) {
    // The one optional that is set decides both which setter runs and which getter must return a
    // value. The empty ones stand for getters that must give their fallback.
    struct Case {
        const char* written;
        std::optional<int32_t> as_int;
        std::optional<float> as_float;
        std::optional<std::string> as_string;
    };
    const Case cases[] = {
        {"int", 12, std::nullopt, std::nullopt},
        {"float", std::nullopt, 12.0f, std::nullopt},
        {"string", std::nullopt, std::nullopt, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // All rows write the same key, so from the second row on the write also replaces an entry
        // of another kind. No getter converts: the string "12" is not read as the int 12, nor is
        // the float 12.0.
        if (c.as_int) store_->SetInt("k", *c.as_int);
        if (c.as_float) store_->SetFloat("k", *c.as_float);
        if (c.as_string) store_->SetString("k", *c.as_string);
        EXPECT_TRUE(store_->HasKey("k"));
        EXPECT_EQ(store_->GetInt("k", -1), c.as_int.value_or(-1));
        EXPECT_EQ(store_->GetFloat("k", -1.0f), c.as_float.value_or(-1.0f));
        EXPECT_EQ(store_->GetString("k", "fallback"), c.as_string.value_or("fallback"));
    }
}

TEST_F(StorageValues, RewritingAKeyWithANewKindReplacesIt) {
    store_->SetString("Weapon", "laser");
    store_->SetInt("Weapon", 3);
    Reopen();
    EXPECT_EQ(store_->GetInt("Weapon"), 3);
    EXPECT_EQ(store_->GetString("Weapon", "gone"), "gone");
    OtherConnection other(file_);
    // Counts rows in the file, because the getters alone could not reveal a leftover string row
    // beside the int row.
    EXPECT_EQ(other.Query("SELECT count(*) FROM entries"), "1");
}

TEST_F(StorageValues, DeletesPersist) {
    store_->SetInt("a", 1);
    store_->SetFloat("b", 2.0f);
    store_->SetString("c", "3");
    store_->DeleteKey("b");
    // Deleting a key that was never written must do nothing and log nothing, as the check for
    // warnings at the end confirms.
    store_->DeleteKey("never-written");
    Reopen();
    EXPECT_TRUE(store_->HasKey("a"));
    EXPECT_FALSE(store_->HasKey("b"));
    // The deleted key reads as if it had never been written: the fallback 9, not the old 2.
    EXPECT_EQ(store_->GetFloat("b", 9.0f), 9.0f);
    store_->DeleteAll();
    Reopen();
    EXPECT_FALSE(store_->HasKey("a"));
    EXPECT_FALSE(store_->HasKey("c"));
    store_->SetInt("a", 5);  // still usable after clearing
    EXPECT_EQ(store_->GetInt("a"), 5);
    EXPECT_TRUE(warnings_.Lines().empty());
}

// A second game instance on the same file: both can open it, neither holds a
// lock or a stale snapshot between calls.
TEST_F(StorageValues, TwoStoresOnOneFileSeeEachOthersWrites) {
    // Opened before any write, so each value it reads must come through a connection that was
    // already live. The writes then go both ways, 10 from the first store and 20 from the second.
    auto second = KeyValueStore::Open(file_);
    ASSERT_TRUE(second->IsPersistent());
    store_->SetInt("Money", 10);
    EXPECT_EQ(second->GetInt("Money"), 10);
    second->SetInt("Money", 20);
    EXPECT_EQ(store_->GetInt("Money"), 20);
    EXPECT_TRUE(warnings_.Lines().empty());
}

TEST_F(StorageValues, FileStoreUsesWalAndReportsItsFile) {
#if defined(__EMSCRIPTEN__)
    // Returns from the test body, so none of the checks below run in the browser build.
    GTEST_SKIP()
        << "the browser build keeps the store under a rollback journal (no shared memory for WAL)";
#endif
    EXPECT_EQ(store_->File(), file_);
    EXPECT_TRUE(store_->IsPersistent());
    store_->SetInt("x", 1);
    OtherConnection other(file_);
    // WAL mode is recorded in the database file itself, so an unrelated connection can report it.
    EXPECT_EQ(other.Query("PRAGMA journal_mode"), "wal");
}

TEST(StorageOpen, CreatesMissingParentFolders) {
    ScratchFolder folder;
    CapturedWarnings warnings;
    // None of the folders a, b and c exists yet, so Open has to create all three before SQLite can
    // create the file.
    fs::path file = folder / "a/b/c" / KeyValueStore::kFileName;
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("x", 1);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(warnings.Lines().empty());
}

TEST(StorageOpen, InMemoryStoreWorksAndTouchesNoFile) {
    ScratchFolder folder;
    fs::path previous = fs::current_path();
    // Moves into the empty scratch folder so that a file created under a relative name would land
    // there and be listed by Names().
    fs::current_path(folder.Path());
    auto store = KeyValueStore::OpenInMemory();
    store->SetString("k", "v");
    EXPECT_EQ(store->GetString("k"), "v");
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->File().empty());
    EXPECT_TRUE(folder.Names().empty());
    // The working folder belongs to the whole process, so it is put back for later tests, and
    // before the scratch folder is removed.
    fs::current_path(previous);
}

// SQLite gives names like ":memory:" and "file:..." a meaning of their own; a
// relative path must still be a file in the working folder.
TEST(StorageOpen, RelativePathsAreAlwaysFilesInTheWorkingFolder) {
    ScratchFolder folder;
    CapturedWarnings warnings;
    fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    // The first two names would open a database in memory if SQLite interpreted them. The value
    // would then vanish at reset(), and no file of that name would appear.
    for (const char* name : {":memory:", "file:progress.db?mode=memory", "plain.db"}) {
        SCOPED_TRACE(name);
        auto store = KeyValueStore::Open(name);
        store->SetInt("x", 1);
        store.reset();
        EXPECT_TRUE(fs::is_regular_file(folder / name));
        // Reads through a new store after the first has closed, so the 1 must have come from the
        // file.
        EXPECT_EQ(KeyValueStore::Open(name)->GetInt("x"), 1);
    }
    fs::current_path(previous);
    EXPECT_TRUE(warnings.Lines().empty());
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copies the old value into a string, because setenv may invalidate the pointer that
        // getenv returned. An unset variable leaves old_ empty, which keeps it apart from one set
        // to "".
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value unsets the variable. The final 1 tells setenv to overwrite an existing
        // value.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    // Kept as a pointer, not copied, so the name must outlive the object. The string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StorageOpen, DefaultDataFolderFollowsXdgRules) {
    struct Case {
        const char* xdg_data_home;
        const char* home;
        fs::path expected;
    };
    // An empty, unset or relative XDG_DATA_HOME falls back to .local/share under HOME. A trailing
    // slash must make no difference to the result.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/railstrike"},
        {"/xdg/data/", "/home/p", "/xdg/data/railstrike"},
        {"", "/home/p", "/home/p/.local/share/railstrike"},
        {nullptr, "/home/p", "/home/p/.local/share/railstrike"},
        {"relative/data", "/home/p", "/home/p/.local/share/railstrike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_data_home ? c.xdg_data_home : "(unset)");
        // Both variables are restored at the end of each pass, so no row sees the environment of
        // the one before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::DefaultDataFolder().lexically_normal(), c.expected);
    }
    EXPECT_STREQ(KeyValueStore::kFileName, "progress.db");
}

}  // namespace
}  // namespace engine
