#pragma once
// Typed key-value store kept in one SQLite file: the game's persistent progress.
//
// Every write is its own committed transaction, so whatever a setter stored
// survives an application crash right after it returns. Reading a key with a
// kind other than the one it was written with gives the fallback; writing it
// with another kind replaces it.
//
// Nothing here throws and nothing crashes the game on bad files: an unreadable
// file is moved aside and replaced by a fresh store, and a file that cannot be
// used right now (locked, unwritable folder) leaves the file alone and gives an
// in-memory store for this run. Each of these is reported with one Log::Warning.
// The only exception that can still escape is std::bad_alloc.
//
// Safe to call from several threads; calls are serialised on one connection.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
  public:
    static constexpr const char* kFileName = "progress.db";

    // $XDG_DATA_HOME/railstrike when XDG_DATA_HOME is an absolute path, else
    // $HOME/.local/share/railstrike (HOME from the password database when unset).
    static std::filesystem::path DefaultDataFolder();

    // Opens or creates the store at file, creating missing parent folders.
    // Never returns nullptr: see the header comment for what happens on bad files.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);
    // An empty store that lives as long as the object.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    // A stored NaN reads back as a quiet NaN (its payload is not kept).
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;

    // A failed write logs a warning and leaves the previous value in place.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // True whatever kind the key holds.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // The file the store lives in; empty exactly when !IsPersistent().
    const std::filesystem::path& File() const { return file_; }
    // False for in-memory stores, including the fallback used when a file could not be used.
    bool IsPersistent() const { return !file_.empty(); }

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
        void operator()(sqlite3_stmt* statement) const;
    };
    using Connection = std::unique_ptr<sqlite3, Closer>;
    using Statement = std::unique_ptr<sqlite3_stmt, Closer>;
    struct Attempt;

    KeyValueStore(Connection db, std::filesystem::path file);

    static Attempt TryOpen(const std::filesystem::path& file);
    static Attempt MoveAsideAndReopen(const std::filesystem::path& file, const std::string& reason);
    static std::unique_ptr<KeyValueStore> FallBack(const std::filesystem::path& file,
                                                   std::string_view reason);
    // Prepares the cached statements; returns the SQLite result code.
    int PrepareStatements();

    mutable std::mutex mutex_;
    // Declared before the statements so they are finalised before it closes.
    Connection db_;
    Statement select_;
    Statement upsert_;
    Statement delete_one_;
    Statement delete_all_;
    std::filesystem::path file_;
};

}  // namespace engine
