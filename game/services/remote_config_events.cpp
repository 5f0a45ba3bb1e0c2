/*
 * Puts the remote configuration in place, reads typed values from it, and sends the start-up
 * reports for the social and install-tracking services. The typed getters start from
 * GetStringValue and share ParseDecimal, so single values and list pieces follow the same number
 * rules. SetRemoteConfig skips the fetch when the store already holds the current application
 * version.
 */
#include "game/services/remote_config_events.hpp"

#include <cctype>
#include <charconv>

#include "engine/services/services.hpp"
#include "engine/storage/store.hpp"

namespace Analytics {
namespace {

engine::ServiceHost* Host() {
    return engine::Services::Current();
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 are where
    // char is signed.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const std::map<std::string, RemoteConfigEvents::DefaultValue> RemoteConfigEvents::Defaults = {
    {"interstitial_enabled", int32_t{1}},
    {"level_rewards", std::string("10,20,30")},
    {"welcome_text", std::string("Ready?")},
};

// Succeeds only when the whole trimmed text is one number, and leaves `value` untouched otherwise.
// " +12 " gives 12; "1.5" stops parsing at the point and "3000000000" does not fit 32 bits, so
// both fail.
bool ParseDecimal(const std::string& text, int32_t& value) {
    std::string trimmed = Trimmed(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (first != last && *first == '+') ++first;  // from_chars takes only '-'
    if (first == last) return false;
    int32_t parsed = 0;
    auto [end, error] = std::from_chars(first, last, parsed, 10);
    if (error != std::errc() || end != last) return false;
    value = parsed;
    return true;
}

std::string RemoteConfigEvents::GetStringValue(const std::string& key) {
    engine::ServiceHost* host = Host();
    return host ? host->Config().Text(key) : std::string();
}

int32_t RemoteConfigEvents::GetIntValue(const std::string& key) {
    int32_t value = 0;
    return ParseDecimal(GetStringValue(key), value) ? value : 0;
}

bool RemoteConfigEvents::GetBoolValue(const std::string& key) {
    std::string text = GetStringValue(key);
    if (text.empty()) return false;
    int32_t value = 0;
    // A number settles the answer before the word is tried: "2" is true, "0" and "-1" are false. "
    // TRUE " does not parse, and matches below once trimmed and lowered.
    if (ParseDecimal(text, value)) return value > 0;
    return Lower(Trimmed(text)) == "true";
}

std::vector<int32_t> RemoteConfigEvents::GetListInt(const std::string& key) {
    std::string text = GetStringValue(key);
    std::vector<int32_t> list;
    std::size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece, which ParseDecimal rejects. For
    // "10,x,30" start moves through 0, 3 and 5, the x is dropped, and the last piece sets start to
    // 8, past the size of 7, which ends the loop.
    while (!text.empty() && start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        int32_t value = 0;
        if (ParseDecimal(text.substr(start, comma - start), value)) list.push_back(value);
        start = comma + 1;
    }
    return list;
}

void RemoteConfigEvents::SetRemoteConfig(std::function<void()> callback) {
    engine::ServiceHost* host = Host();
    if (!host) {
        if (callback) callback();
        return;
    }
    std::map<std::string, std::string> defaults;
    for (const auto& [key, value] : Defaults)
        defaults[key] = std::holds_alternative<int32_t>(value)
                            ? std::to_string(std::get<int32_t>(value))
                            : std::get<std::string>(value);
    // Handed over before the version check, so the defaults are set even when the fetch is
    // skipped.
    host->Config().SetDefaults(std::move(defaults));
    std::string version = host->Facts().Version();
    if (engine::Store::GetString(kVersionKey) == version) {
        if (callback) callback();
        return;
    }
    // Stored whatever the outcome: after a failed fetch the next one waits for
    // the next version of the application.
    host->Config().FetchAndActivate([version, callback = std::move(callback)](bool) {
        engine::Store::SetString(kVersionKey, version);
        if (callback) callback();
    });
}

void RemoteConfigEvents::AppOpenEvent() {
    engine::ServiceHost* host = Host();
    if (!host) return;
    host->Config().SetErrorsOnly(true);
    host->Events().SetUserProperty("screen_view", host->Facts().Platform());
}

void SocialSdkEvents::ActivateApp() {
    engine::ServiceHost* host = Host();
    if (!host) return;
    if (host->social_initialised) {
        // Already initialised on this host: the activation is logged directly, so either branch
        // reports it once per call.
        host->Events().LogEvent("app_activation");
        return;
    }
    // The social backend is our own collector: initialising it is marking it
    // ready, and the completion reports the activation.
    host->social_initialised = true;
    OnInit();
}

void SocialSdkEvents::OnInit() {
    if (engine::ServiceHost* host = Host()) host->Events().LogEvent("app_activation");
}

std::string InstallTrackerEvents::ApiKey() {
    engine::ServiceHost* host = Host();
    return host ? host->Settings().install_tracking_key : std::string();
}

void InstallTrackerEvents::ConnectEvent() {
    engine::ServiceHost* host = Host();
    // An empty key counts as not configured: the connected flag stays as it was and no event is
    // logged.
    if (!host || ApiKey().empty()) return;
    // The key identifies the build to the tracker; the report carries only
    // that a connection was made, never the key.
    host->install_tracker_connected = true;
    host->Events().LogEvent("install_connect", {{"version", host->Facts().Version()}});
}

std::string AttributionEvents::AppID() {
    engine::ServiceHost* host = Host();
    return host ? host->Settings().attribution_app_id : std::string();
}

std::string AttributionEvents::DevKey() {
    engine::ServiceHost* host = Host();
    return host ? host->Settings().attribution_dev_key : std::string();
}

}  // namespace Analytics
