// libFuzzer target for remote-configuration replies. Each input is the body of
// a reply to GET /config, read as the game reads it (ParseConfigDocument). A
// reply that reads gives texts that, kept in the store as the game keeps them,
// read back the same; a reply refused leaves the values as they were and says
// why in one short line of plain text (it goes to the log as it stands).

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/remote_config.hpp"
#include "guarantee.hpp"

namespace engine::fuzz {
namespace {

// Longer than any message the reader makes about a short key, far shorter than
// a reply of 1 MiB.
constexpr std::size_t kLongestError = 400;

void CheckError(const std::string& error) {
    Require(!error.empty(), "a refused reply without a reason");
    Require(error.size() <= kLongestError, "a reason of more than a short line");
    for (unsigned char c : error)
        Require(c >= 0x20 && c != 0x7f, "a reason with a control character");
}

}  // namespace
}  // namespace engine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, std::string> before = {{"kept", "as it was"}};
    std::map<std::string, std::string> values = before;
    std::string error;
    if (!ParseConfigDocument(body, values, error)) {
        CheckError(error);
        Require(values == before, "a refused reply changed the values");
        return 0;
    }
    Require(error.empty(), "a reply that read reported an error");
    // As the store keeps the activated values (RemoteConfig::Finish, LoadStored).
    std::map<std::string, std::string> stored;
    Require(ParseConfigDocument(nlohmann::json(values).dump(), stored, error),
            "the stored values do not read back: " + error);
    Require(stored == values, "the stored values read back different");
    return 0;
}
