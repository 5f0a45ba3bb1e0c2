// Opening a store: checking a file before anything is written to it, moving an
// unreadable file aside, and the in-memory fallback when a file cannot be used.

#include <sqlite3.h>

#include <ctime>
#include <exception>
#include <string>
#include <system_error>

#include "engine/platform/log.hpp"
#include "engine/storage/key_value_store.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another instance's commit, short enough that a
// store held locked for good costs one noticeable pause at startup.
constexpr int kBusyTimeoutMs = 2000;

// value has no declared type, so SQLite keeps each value in the storage class
// it was bound with (INTEGER, REAL or TEXT) and never converts it. kind is
// 'int', 'float' or 'string'; any other kind reads as missing. It has no CHECK
// constraint: that makes every upsert open a statement journal, doubling its cost.
constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS entries ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind TEXT NOT NULL, "
    "value) WITHOUT ROWID";

// Files SQLite keeps next to a database. They belong to it: left behind, they
// would be replayed into the fresh store created at the same path.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

using CheckStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

std::string Quoted(const fs::path& path) {
    return std::string("\"").append(path.string()).append("\"");
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// SQLite reads "file:..." as a URI and ":memory:" as no file at all.
fs::path SqliteName(const fs::path& file) {
    return file.is_relative() ? "." / file : file;
}

bool IsUnreadable(int result) {
    int primary = result & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// quick_check reports problems as lines of text; a log entry stays one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// SQLITE_CORRUPT with the first problem in problem when quick_check finds one.
int QuickCheck(sqlite3* db, std::string& problem) {
    sqlite3_stmt* raw = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    CheckStatement check(raw, &sqlite3_finalize);
    if (result != SQLITE_OK) return result;
    result = sqlite3_step(raw);
    if (result != SQLITE_ROW) return result;
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    if (first && std::string_view(first) == "ok") return SQLITE_OK;
    problem = OneLine(first ? first : "integrity check failed");
    return SQLITE_CORRUPT;
}

// Checks the file and creates the schema if missing. Nothing is written to a
// file that fails here, so a bad file is moved aside exactly as found.
int ValidateAndCreateSchema(sqlite3* db, std::string& problem) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing the last connection to a WAL database checkpoints into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    int result = QuickCheck(db, problem);
    if (result != SQLITE_OK) return result;
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = "the file is read-only";
        return SQLITE_READONLY;
    }
    // Taking the write lock now finds a store another process keeps locked here,
    // once, rather than on every later write after a busy timeout each.
    std::string schema = std::string("BEGIN IMMEDIATE; ") + kSchemaSql + "; COMMIT";
    return sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
}

// Run once the file is known to be ours. With WAL, synchronous=NORMAL keeps
// every commit across an application crash; only a power loss can undo the last.
int UseWal(sqlite3* db) {
#if defined(__EMSCRIPTEN__)
    // The browser's file system has no shared memory for the WAL index, and the
    // page copies the folder to the browser's storage after each commit: one
    // file, changed in place under a rollback journal, is what it copies.
    int result = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr,
                              nullptr, nullptr);
#else
    int result = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                              nullptr, nullptr);
#endif
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return result;
}

std::string Describe(sqlite3* db, int result, const std::string& problem) {
    if (!problem.empty()) return problem;
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
}

// Empty on success, else why the folder cannot hold the store.
std::string CreateParentFolder(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (folder.empty()) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error) return {};
    return "cannot create folder " + Quoted(folder) + ": " + error.message();
}

// Local time, as the player will look for it: 20261222-223851.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// <file>.corrupt-<timestamp>, with -2, -3... when that name is taken.
fs::path AsideName(const fs::path& file) {
    std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path candidate = base;
    for (int counter = 2; Exists(candidate); ++counter) {
        candidate = base + "-" + std::to_string(counter);
    }
    return candidate;
}

// Renames file and its companions to aside. Empty on success, else what failed.
std::string MoveWithCompanions(const fs::path& file, const fs::path& aside) {
    std::error_code error;
    fs::rename(file, aside, error);
    if (error) return "could not move it aside: " + error.message();
    for (const char* suffix : kCompanionSuffixes) {
        fs::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        fs::rename(companion, WithSuffix(aside, suffix), error);
        if (error) return "could not move " + Quoted(companion) + " aside: " + error.message();
    }
    return {};
}

}  // namespace

struct KeyValueStore::Attempt {
    std::unique_ptr<KeyValueStore> store;  // null when the file could not be used
    bool unreadable = false;               // the file itself is bad: move it aside
    std::string reason;                    // why store is null
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& file) {
    try {
        if (file.empty()) return FallBack(file, "no file was given");
        if (std::string error = CreateParentFolder(file); !error.empty()) {
            return FallBack(file, error);
        }
        Attempt attempt = TryOpen(file);
        if (attempt.unreadable) attempt = MoveAsideAndReopen(file, attempt.reason);
        if (!attempt.store) return FallBack(file, attempt.reason);
        return std::move(attempt.store);
    } catch (const std::exception& error) {
        return FallBack(file, error.what());
    }
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    sqlite3* raw = nullptr;
    int result =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(Connection(raw), {}));
    if (result == SQLITE_OK) result = sqlite3_exec(raw, kSchemaSql, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = store->PrepareStatements();
    if (result != SQLITE_OK) {
        // Out of memory at best; the store still answers, with fallbacks only.
        Log::Error("in-memory store could not be set up: " + Describe(raw, result, {}));
    }
    return store;
}

KeyValueStore::Attempt KeyValueStore::TryOpen(const fs::path& file) {
    sqlite3* raw = nullptr;
    int result = sqlite3_open_v2(SqliteName(file).c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);  // a failed open still returns a handle to close
    std::string problem;
    if (result == SQLITE_OK) result = ValidateAndCreateSchema(raw, problem);
    if (result != SQLITE_OK) return {nullptr, IsUnreadable(result), Describe(raw, result, problem)};
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(std::move(db), file));
    result = store->PrepareStatements();
    if (result != SQLITE_OK) {
        // SQLITE_ERROR here: a valid database whose entries table has another shape.
        bool unreadable = IsUnreadable(result) || (result & 0xff) == SQLITE_ERROR;
        return {nullptr, unreadable, Describe(raw, result, {})};
    }
    result = UseWal(raw);
    if (result != SQLITE_OK) return {nullptr, IsUnreadable(result), Describe(raw, result, {})};
    return {std::move(store), false, {}};
}

KeyValueStore::Attempt KeyValueStore::MoveAsideAndReopen(const fs::path& file,
                                                         const std::string& reason) {
    fs::path aside = AsideName(file);
    std::string unreadable = "is not a readable database (" + reason + ")";
    if (std::string error = MoveWithCompanions(file, aside); !error.empty()) {
        return {nullptr, false, "it " + unreadable + " and " + error};
    }
    Attempt fresh = TryOpen(file);
    fresh.unreadable = false;  // a file just created cannot be bad; never move twice
    std::string outcome = fresh.store ? " and started a fresh store" : "";
    Log::Warning("store " + Quoted(file) + " " + unreadable + "; moved it to " + Quoted(aside) +
                 outcome);
    return fresh;
}

std::unique_ptr<KeyValueStore> KeyValueStore::FallBack(const fs::path& file,
                                                       std::string_view reason) {
    Log::Warning("progress will not be saved this run: cannot use store " + Quoted(file) + " (" +
                 std::string(reason) + "); using a temporary in-memory store");
    return OpenInMemory();
}

}  // namespace engine
