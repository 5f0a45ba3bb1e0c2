// libFuzzer target for the services' settings in a project file. Each input is
// the text of a project.json, read as the game reads it at start-up
// (ReadServiceSettings at "/settings"). Settings that read have every key in its
// format, an address the HTTP client takes and times within their range; every
// problem is located in the file and never quotes a key's value (the keys are
// secrets of the build).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/service_settings.hpp"
#include "guarantee.hpp"

namespace engine::fuzz {
namespace {

namespace fs = std::filesystem;

// The reader takes a file: each input is written to the same one, in a folder
// removed when the fuzzer ends.
class InputFolder {
  public:
    InputFolder() {
        std::string folder =
            (fs::temp_directory_path() / "railstrike-settings-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) Fail("no temporary folder for the inputs");
        file_ = fs::path(folder) / "project.json";
    }
    ~InputFolder() {
        std::error_code ignored;
        fs::remove_all(file_.parent_path(), ignored);
    }
    const fs::path& File() const { return file_; }

  private:
    fs::path file_;
};

const fs::path& InputFile() {
    static const InputFolder folder;
    return folder.File();
}

bool Each(const std::string& text, std::size_t length, const std::function<bool(char)>& accept) {
    if (text.empty()) return true;  // not set: its service stays off
    if (text.size() != length) return false;
    for (char c : text)
        if (!accept(c)) return false;
    return true;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}
bool Upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool Lower(char c) {
    return c >= 'a' && c <= 'z';
}

void CheckSettings(const ServiceSettings& settings) {
    Require(Each(settings.ad_app_key, 8, [](char c) { return Digit(c) || (c >= 'a' && c <= 'f'); }),
            "an ad key not of 8 lower-case hexadecimal characters");
    Require(Each(settings.install_tracking_key, 32, [](char c) { return Digit(c) || Upper(c); }),
            "an install-tracking key not of 32 upper-case letters and digits");
    Require(Each(settings.attribution_app_id, 10, Digit), "an attribution id not of 10 digits");
    Require(Each(settings.attribution_dev_key, 22,
                 [](char c) { return Digit(c) || Upper(c) || Lower(c); }),
            "an attribution key not of 22 letters and digits");
    ServiceAddress address;
    Require(settings.services_address.empty() ||
                ParseServiceAddress(settings.services_address, address),
            "an address the HTTP client does not take");
    if (!settings.services_address.empty())
        Require(!address.host.empty() && address.port >= 1 && address.port <= 65535,
                "an address without a host or with a port out of range");
    for (double seconds :
         {settings.fetch_timeout_seconds, settings.interstitial_close_delay_seconds,
          settings.rewarded_video_seconds})
        Require(seconds > 0.0 && seconds <= 600.0, "a time outside 0..600 seconds");
}

// The key texts the input gives, when it reads as plain JSON (comments allowed).
std::vector<std::string> KeyTexts(const std::string& text) {
    std::vector<std::string> keys;
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false, true);
    if (root.is_discarded() || !root.is_object()) return keys;
    auto settings = root.find("settings");
    if (settings == root.end() || !settings->is_object()) return keys;
    for (const char* name :
         {"ad_app_key", "install_tracking_key", "attribution_app_id", "attribution_dev_key"}) {
        auto key = settings->find(name);
        if (key == settings->end() || !key->is_string()) continue;
        // The messages are lower-case words and small numbers between spaces: a
        // text of four or more characters with a digit or a capital and no blank
        // can only stand in one by being quoted.
        const std::string value = key->get<std::string>();
        bool telling = false;
        for (char c : value)
            telling = telling || Digit(c) || Upper(c);
        if (value.size() >= 4 && telling && value.find(' ') == std::string::npos)
            keys.push_back(value);
    }
    return keys;
}

}  // namespace
}  // namespace engine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) Fail("the input could not be written");
    }
    Problems problems;
    std::optional<ServiceSettings> settings =
        ReadServiceSettings(InputFile(), "project.json", "/settings", problems);
    Require(!settings == problems.HasErrors(), "settings and errors, or neither");
    const std::vector<std::string> keys = KeyTexts(text);
    for (const Problem& problem : problems.List()) {
        Require(problem.file == "project.json", "a problem that does not name the file");
        Require(!problem.message.empty(), "a problem that says nothing");
        // A value the parser cannot hold (a number past a double's range) is
        // named for the whole file: the parser says which, not where.
        Require((problem.line > 0 && problem.column > 0) ||
                    (problem.pointer.empty() && problem.line == 0 && problem.column == 0),
                "a problem not located in the file: " + problem.Format());
        for (const std::string& key : keys)
            Require(problem.message.find(key) == std::string::npos &&
                        problem.pointer.find(key) == std::string::npos,
                    "a problem quotes a key's value");
    }
    if (settings) CheckSettings(*settings);
    return 0;
}
