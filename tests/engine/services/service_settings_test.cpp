// The services' settings: formats checked with a located error, keys never quoted.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "engine/services/service_settings.hpp"
#include "scratch_files.hpp"

namespace services_test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Writes a small project.json into a scratch folder, reads its "/settings" object through
// engine::ReadServiceSettings, and checks the settings or the located problem that come back. Read
// does the writing and reading, and leaves the problems of the latest call in problems_ for the
// test to inspect. Service addresses are also parsed directly, without a file.
class ServiceSettingsTest : public ::testing::Test {
  protected:
    ~ServiceSettingsTest() override { std::filesystem::remove_all(folder_); }
    std::optional<engine::ServiceSettings> Read(const std::string& settings) {
        testing_support::WriteFile(folder_, "project.json",
                                   "{\"format\": 1,\n  \"settings\": " + settings + "}");
        // Starts from an empty list, so problems from an earlier Read in the same test don't count
        // towards this one.
        problems_ = engine::Problems();
        return engine::ReadServiceSettings(folder_ / "project.json", "project.json", "/settings",
                                           problems_);
    }
    std::filesystem::path folder_ = testing_support::MakeScratchFolder("service-settings-");
    engine::Problems problems_;
};

// A complete valid set. The malformed cases below change one field of it at a time.
constexpr const char* kGood = R"({
    "ad_app_key": "0f1e2d3c",
    "install_tracking_key": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
    "attribution_app_id": "1234567890",
    "attribution_dev_key": "abcDEF123456ghiJKL7890",
    "services_address": "http://127.0.0.1:8765",
    "fetch_timeout_seconds": 2.5})";

TEST_F(ServiceSettingsTest, WellFormedSettingsAreTaken) {
    std::optional<engine::ServiceSettings> settings = Read(kGood);
    ASSERT_TRUE(settings) << testing::PrintToString(problems_.Formatted());
    EXPECT_EQ(settings->ad_app_key, "0f1e2d3c");
    EXPECT_EQ(settings->install_tracking_key, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(settings->services_address, "http://127.0.0.1:8765");
    EXPECT_EQ(settings->fetch_timeout_seconds, 2.5);
    // No settings at all: every service off, no error.
    settings = Read("{}");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->ad_app_key, "");
    // With the field left out, the timeout falls back to 5 seconds, unlike the 2.5 that kGood
    // sets.
    EXPECT_EQ(settings->fetch_timeout_seconds, 5.0);
}

TEST_F(ServiceSettingsTest, AMalformedValueIsAnErrorAtItsPlaceThatNeverQuotesIt) {
    struct Case {
        const char* field;
        const char* value;
        const char* said;
    };
    // Each value breaks one rule. For example, "abcDEF123456ghiJKL789-" has the right length of 22
    // and fails only for its dash, and port 99999 is above the highest port, 65535.
    const Case cases[] = {
        {"ad_app_key", "\"0F1E2D3C\"", "8 lower-case hexadecimal"},
        {"ad_app_key", "\"0f1e2d3\"", "got 7 characters"},
        {"install_tracking_key", "\"abcdefghijklmnopqrstuvwxyz012345\"", "32 upper-case"},
        {"attribution_app_id", "\"12345678901\"", "10 decimal digits"},
        {"attribution_dev_key", "\"abcDEF123456ghiJKL789-\"", "22 letters and digits"},
        {"attribution_dev_key", "42", "expected a string"},
        {"services_address", "\"ftp://example\"", "http://host[:port]"},
        {"services_address", "\"http://127.0.0.1:8765/config\"", "(no path)"},
        {"services_address", "\"http://127.0.0.1:99999\"", "http://host[:port]"},
        {"fetch_timeout_seconds", "0", "above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // Parsed afresh for each case, so the earlier bad values are gone and exactly one problem
        // is expected.
        nlohmann::json settings = nlohmann::json::parse(kGood);
        settings[c.field] = nlohmann::json::parse(c.value);
        EXPECT_FALSE(Read(settings.dump(2)));
        std::vector<std::string> lines = problems_.Formatted();
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_THAT(lines[0], HasSubstr(std::string("project.json:")));
        EXPECT_THAT(lines[0], HasSubstr(std::string("/settings/") + c.field));
        EXPECT_THAT(lines[0], HasSubstr(c.said));
        // Picks out fields with "key" or "_id" in their names. The address and the timeout are not
        // held to the no-quoting rule.
        bool secret = std::string(c.field).find("key") != std::string::npos ||
                      std::string(c.field).find("_id") != std::string::npos;
        // The size includes the JSON quotes. The bare 42 is skipped, because a fragment that short
        // could turn up in the message by chance. For longer values, substr(1, 6) steps over the
        // opening quote: "0F1E2D3C" gives 0F1E2D.
        if (secret && std::string(c.value).size() > 4) {
            EXPECT_THAT(lines[0], Not(HasSubstr(std::string(c.value).substr(1, 6))));
        }
    }
}

TEST(ServiceAddressTest, HostPortAndLoopback) {
    engine::ServiceAddress address;
    ASSERT_TRUE(engine::ParseServiceAddress("http://127.0.0.1:8765/", address));
    EXPECT_EQ(address.host, "127.0.0.1");
    EXPECT_EQ(address.port, 8765);
    EXPECT_TRUE(address.loopback);
    // Reuses the address filled in above, so port 8765 and the loopback flag must be overwritten.
    // Without a port in the text, 80 is taken.
    ASSERT_TRUE(engine::ParseServiceAddress("http://services.example", address));
    EXPECT_EQ(address.port, 80);
    EXPECT_FALSE(address.loopback);
    // A port without a host is refused, and so is empty text.
    EXPECT_FALSE(engine::ParseServiceAddress("http://:80", address));
    EXPECT_FALSE(engine::ParseServiceAddress("", address));
}

}  // namespace
}  // namespace services_test
