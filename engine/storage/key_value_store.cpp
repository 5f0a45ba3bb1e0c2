// Reads and writes on an open store. Opening, validation and recovery live in
// key_value_store_open.cpp.

#include "engine/storage/key_value_store.hpp"

#include <sqlite3.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <climits>
#include <limits>
#include <optional>
#include <string>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

// The kind column holds one of these; see the schema in key_value_store_open.cpp.
constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";
constexpr std::string_view kKindString = "string";

constexpr const char* kSelectSql = "SELECT kind, value FROM entries WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteOneSql = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM entries";

// Resets a cached statement when the call using it returns, so no statement
// holds a read snapshot (which would block WAL checkpoints) between calls.
class ResetOnExit {
  public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        if (!statement_) return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_;
};

// Binds without copying: the text must outlive the step (ResetOnExit scope).
// An empty view may have a null data pointer, which SQLite would bind as NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(statement, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

std::string Quoted(std::string_view key) {
    return std::string("\"").append(key).append("\"");
}

std::string LastError(sqlite3_stmt* statement) {
    return sqlite3_errmsg(sqlite3_db_handle(statement));
}

// Steps the select for key. True when a row of the wanted kind (any kind when
// kind is empty) is current; the value is then column 1.
bool FindEntry(sqlite3_stmt* select, std::string_view key, std::string_view kind) {
    if (!select || BindText(select, 1, key) != SQLITE_OK) return false;
    int result = sqlite3_step(select);
    if (result == SQLITE_ROW) return kind.empty() || ColumnText(select, 0) == kind;
    if (result != SQLITE_DONE) {
        Log::Warning("store read of key " + Quoted(key) + " failed: " + LastError(select));
    }
    return false;
}

int BindEntry(sqlite3_stmt* upsert, std::string_view key, std::string_view kind) {
    if (!upsert) return SQLITE_MISUSE;
    int result = BindText(upsert, 1, key);
    return result == SQLITE_OK ? BindText(upsert, 2, kind) : result;
}

// Runs a bound write; failures are reported, never thrown. bind_result is the
// outcome of binding, so a value too big to bind is reported the same way.
// key is the key changed, nullopt for all of them.
void RunWrite(sqlite3_stmt* statement, int bind_result, std::optional<std::string_view> key) {
    if (!statement) return;  // only when even the in-memory fallback failed to open
    int result = bind_result == SQLITE_OK ? sqlite3_step(statement) : bind_result;
    if (result == SQLITE_DONE) {
#if defined(__EMSCRIPTEN__)
        // The page keeps the store's folder in the browser's storage: copy the
        // committed file there now, so that a reload or a closed tab keeps it.
        EM_ASM(if (Module["railstrikeSyncStore"]) Module["railstrikeSyncStore"]());
#endif
        return;
    }
    std::string target = key ? "key " + Quoted(*key) : "all keys";
    std::string reason = bind_result == SQLITE_OK ? LastError(statement) : sqlite3_errstr(result);
    Log::Warning("store change to " + target + " was not saved: " + reason);
}

}  // namespace

void KeyValueStore::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void KeyValueStore::Closer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

KeyValueStore::KeyValueStore(Connection db, std::filesystem::path file)
    : db_(std::move(db)), file_(std::move(file)) {}

KeyValueStore::~KeyValueStore() = default;

int KeyValueStore::PrepareStatements() {
    const std::pair<const char*, Statement*> statements[] = {
        {kSelectSql, &select_},
        {kUpsertSql, &upsert_},
        {kDeleteOneSql, &delete_one_},
        {kDeleteAllSql, &delete_all_},
    };
    for (const auto& [sql, statement] : statements) {
        sqlite3_stmt* prepared = nullptr;
        int result =
            sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        statement->reset(prepared);
        if (result != SQLITE_OK) return result;
    }
    return SQLITE_OK;
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
    std::lock_guard lock(mutex_);
    ResetOnExit select(select_.get());
    if (!FindEntry(select.get(), key, kKindInt)) return fallback;
    sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
    // Only a file edited by hand can hold a wider value; do not wrap it.
    if (value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int32_t>(value);
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    std::lock_guard lock(mutex_);
    ResetOnExit select(select_.get());
    if (!FindEntry(select.get(), key, kKindFloat)) return fallback;
    // SQLite stores a bound NaN as NULL.
    if (sqlite3_column_type(select.get(), 1) == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // Exact: the double was widened from a float when written.
    return static_cast<float>(sqlite3_column_double(select.get(), 1));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    ResetOnExit select(select_.get());
    if (!FindEntry(select.get(), key, kKindString)) return std::string(fallback);
    return std::string(ColumnText(select.get(), 1));
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    std::lock_guard lock(mutex_);
    ResetOnExit upsert(upsert_.get());
    int result = BindEntry(upsert.get(), key, kKindInt);
    if (result == SQLITE_OK) result = sqlite3_bind_int64(upsert.get(), 3, value);
    RunWrite(upsert.get(), result, key);
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    ResetOnExit upsert(upsert_.get());
    int result = BindEntry(upsert.get(), key, kKindFloat);
    if (result == SQLITE_OK) result = sqlite3_bind_double(upsert.get(), 3, value);
    RunWrite(upsert.get(), result, key);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    ResetOnExit upsert(upsert_.get());
    int result = BindEntry(upsert.get(), key, kKindString);
    if (result == SQLITE_OK) result = BindText(upsert.get(), 3, value);
    RunWrite(upsert.get(), result, key);
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    ResetOnExit select(select_.get());
    return FindEntry(select.get(), key, {});
}

void KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    ResetOnExit remove(delete_one_.get());
    int result = remove.get() ? BindText(remove.get(), 1, key) : SQLITE_MISUSE;
    RunWrite(remove.get(), result, key);
}

void KeyValueStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    ResetOnExit remove(delete_all_.get());
    RunWrite(remove.get(), SQLITE_OK, std::nullopt);
}

}  // namespace engine
