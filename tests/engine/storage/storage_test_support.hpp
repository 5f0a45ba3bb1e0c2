#pragma once
// Shared pieces of the storage tests: a scratch folder per test, captured
// warnings, and a second SQLite connection that plays "another process".

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::testing {

// A fresh folder under the system temp folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries directly inside, sorted.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

// Records Log warnings and errors (info lines are dropped) while alive.
class CapturedWarnings {
  public:
    CapturedWarnings();
    ~CapturedWarnings();
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// An independent connection to a database file, as another process would have.
class OtherConnection {
  public:
    explicit OtherConnection(const std::filesystem::path& file);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs sql; fails the current test when SQLite reports an error.
    void Exec(const std::string& sql);
    // First column of the first row of sql, as text.
    std::string Query(const std::string& sql);

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace engine::testing
