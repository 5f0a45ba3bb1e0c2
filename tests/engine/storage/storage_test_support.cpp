/*
 * Implements the helpers that let storage tests work on real files and look at them from outside
 * the store. ScratchFolder and CapturedWarnings tie a folder and the log sink to a scope: the
 * constructor sets them up and the destructor undoes it. OtherConnection talks to SQLite directly
 * and turns its errors into test failures, so callers need no error handling of their own.
 */
#include "storage_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/platform/log.hpp"
#include "scratch_files.hpp"

namespace engine::testing {
namespace fs = std::filesystem;

// Named after the test, to find what a failing one left behind.
ScratchFolder::ScratchFolder() {
    // Null when no test is running, in which case the folder name says "none".
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("railstrike-storage-") + (test ? test->name() : "none") + "-";
    // Parameterised tests have '/' in their names, which would be taken as a folder separator.
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = testing_support::MakeScratchFolder(name);
}

ScratchFolder::~ScratchFolder() {
    // Selects the overload that reports errors instead of throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

CapturedWarnings::CapturedWarnings() {
    Log::SetSink([this](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) lines_.emplace_back(message);
    });
}

CapturedWarnings::~CapturedWarnings() {
    // The sink holds a pointer to this object, so it must be removed before lines_ is destroyed.
    Log::SetSink(nullptr);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

OtherConnection::OtherConnection(const fs::path& file) {
    int result =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    EXPECT_EQ(result, SQLITE_OK) << sqlite3_errmsg(db_);
}

OtherConnection::~OtherConnection() {
    sqlite3_close_v2(db_);
}

void OtherConnection::Exec(const std::string& sql) {
    char* error = nullptr;
    int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << sql << ": " << (error ? error : "");
    // SQLite allocates the message, so SQLite must free it. With no error the pointer is null, and
    // freeing that does nothing.
    sqlite3_free(error);
}

std::string OtherConnection::Query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    // A statement that yields no row counts as a failure too, so callers need SQL that returns at
    // least one.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* first = sqlite3_column_text(statement, 0);
        // Copied at once, because the column's text dies with the statement. An SQL NULL comes
        // back as "".
        text = first ? reinterpret_cast<const char*>(first) : "";
    } else {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    // Also reached when preparing failed. The statement is then null, which sqlite3_finalize
    // accepts.
    sqlite3_finalize(statement);
    return text;
}

}  // namespace engine::testing
