// Where the store lives by default, following the XDG base-directory rules.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/storage/key_value_store.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// HOME, else the password database (HOME can be unset under service managers).
// Empty when neither knows, which leaves the folder relative to the working one.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    return found && found->pw_dir ? fs::path(found->pw_dir) : fs::path();
}

}  // namespace

fs::path KeyValueStore::DefaultDataFolder() {
    // The base-directory rules say a relative XDG_DATA_HOME is invalid and ignored.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && fs::path(data_home).is_absolute()) return fs::path(data_home) / "railstrike";
    return HomeFolder() / ".local" / "share" / "railstrike";
}

}  // namespace engine
