/*
 * Reads the service settings out of a JSON document and checks each field before it is kept.
 * ReadServiceSettings finds the settings object, runs the table of key formats through ReadKey,
 * then reads the address and the durations, gathering problems as it goes. An absent field keeps
 * its default, while a malformed one is reported and makes the whole read return nothing.
 * ParseServiceAddress serves both this check and the later use of the address, so the two agree on
 * what is valid.
 */
#include "engine/services/service_settings.hpp"

#include <cctype>
#include <functional>

#include "engine/data/json_document.hpp"

namespace engine {
namespace {

// True for an empty text, so callers check the length themselves. Characters go in as unsigned
// char because the <cctype> tests are undefined for negative values.
bool AllOf(const std::string& text, const std::function<bool(unsigned char)>& accept) {
    for (unsigned char c : text)
        if (!accept(c)) return false;
    return true;
}

// One row per key. The pointer to member lets a single ReadKey fill whichever setting the row
// names, so a new key of fixed length needs only a new row.
struct KeyFormat {
    const char* field;
    std::string ServiceSettings::*member;
    std::size_t length;
    std::function<bool(unsigned char)> accept;
    const char* what;
};

const std::vector<KeyFormat>& KeyFormats() {
    static const std::vector<KeyFormat> formats = {
        {"ad_app_key", &ServiceSettings::ad_app_key, 8,
         [](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); },
         "8 lower-case hexadecimal characters"},
        {"install_tracking_key", &ServiceSettings::install_tracking_key, 32,
         [](unsigned char c) { return std::isdigit(c) || (c >= 'A' && c <= 'Z'); },
         "32 upper-case letters and digits"},
        {"attribution_app_id", &ServiceSettings::attribution_app_id, 10,
         [](unsigned char c) { return std::isdigit(c) != 0; }, "10 decimal digits"},
        {"attribution_dev_key", &ServiceSettings::attribution_dev_key, 22,
         [](unsigned char c) { return std::isalnum(c) != 0; }, "22 letters and digits"},
    };
    return formats;
}

// The message never quotes the value: a key that is wrong may still be a secret.
void ReadKey(const Json& root, const std::string& base, const KeyFormat& format,
             ServiceSettings& settings, const std::string& file, Problems& problems) {
    // A JSON pointer to the field: base "/services" gives "/services/ad_app_key".
    std::string pointer = base + "/" + format.field;
    auto it = root.find(format.field);
    if (it == root.end()) return;
    if (!it->is_string()) {
        problems.Error(file, pointer, std::string("expected a string of ") + format.what);
        return;
    }
    std::string value = it->get<std::string>();
    // Length and alphabet must both match: for ad_app_key "12ab34cd" passes, while "12AB34CD" and
    // "12ab" do not.
    if (value.size() != format.length || !AllOf(value, format.accept)) {
        problems.Error(file, pointer,
                       std::string("expected ") + format.what + " (got " +
                           std::to_string(value.size()) + " characters, not shown)");
        return;
    }
    settings.*format.member = value;
}

void ReadSeconds(const Json& root, const std::string& base, const char* field, double& out,
                 const std::string& file, Problems& problems) {
    auto it = root.find(field);
    if (it == root.end()) return;
    // The type test must come first, because get<double> throws on a value that is not a number.
    // Whole numbers are accepted; 0 is refused and 600 is allowed.
    if (!it->is_number() || it->get<double>() <= 0.0 || it->get<double>() > 600.0) {
        problems.Error(file, base + "/" + field, "expected seconds, above 0 and at most 600");
        return;
    }
    out = it->get<double>();
}

}  // namespace

bool ParseServiceAddress(const std::string& address, ServiceAddress& out) {
    const std::string scheme = "http://";
    if (address.rfind(scheme, 0) != 0) return false;
    std::string rest = address.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find('/') != std::string::npos) return false;
    ServiceAddress parsed;
    std::size_t colon = rest.rfind(':');
    parsed.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        std::string port = rest.substr(colon + 1);
        // Five digits at most keep stoi from overflowing; "99999" gets through here and fails the
        // range check below.
        if (port.empty() || port.size() > 5 ||
            !AllOf(port, [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
        parsed.port = std::stoi(port);
        if (parsed.port < 1 || parsed.port > 65535) return false;
    }
    if (parsed.host.empty()) return false;
    // RemoteConfig asks a loopback address even when the device reports no network.
    parsed.loopback =
        parsed.host == "localhost" || parsed.host.rfind("127.", 0) == 0 || parsed.host == "[::1]";
    // Written only on success, so a refused address leaves the caller's value untouched.
    out = parsed;
    return true;
}

std::optional<ServiceSettings> ReadServiceSettings(const std::filesystem::path& path,
                                                   const std::string& shown_name,
                                                   const std::string& pointer, Problems& problems) {
    // Kept apart from the caller's list so that the verdict at the end rests on this document
    // alone, not on errors reported earlier.
    Problems found;
    std::optional<JsonDocument> document = JsonDocument::Load(path, shown_name, found);
    if (!document) {
        problems.Append(found);
        return std::nullopt;
    }
    const Json* found_root = &document->Root();
    if (!pointer.empty()) {
        Json::json_pointer at(pointer);
        // The contains test comes first because at() throws when the pointer leads nowhere.
        found_root = document->Root().contains(at) ? &document->Root().at(at) : nullptr;
    }
    // Static, so the reference below stays valid; every lookup in the empty object misses and the
    // defaults are returned.
    static const Json kNone = Json::object();
    const Json& root = found_root ? *found_root : kNone;  // no settings: no services
    const std::string& base = pointer;
    if (!root.is_object()) {
        found.Error(shown_name, pointer, "expected an object of service settings");
        document->LocateProblems(found);
        problems.Append(found);
        return std::nullopt;
    }
    ServiceSettings settings;
    for (const KeyFormat& format : KeyFormats())
        ReadKey(root, base, format, settings, shown_name, found);
    // An empty string is valid and means no server. The parsed address is only a check; the text
    // itself is stored and parsed again when used.
    if (auto it = root.find("services_address"); it != root.end()) {
        ServiceAddress address;
        if (!it->is_string() || (!it->get<std::string>().empty() &&
                                 !ParseServiceAddress(it->get<std::string>(), address)))
            found.Error(shown_name, base + "/services_address",
                        "expected \"\" or an address http://host[:port] (no path)");
        else
            settings.services_address = it->get<std::string>();
    }
    ReadSeconds(root, base, "fetch_timeout_seconds", settings.fetch_timeout_seconds, shown_name,
                found);
    ReadSeconds(root, base, "interstitial_close_delay_seconds",
                settings.interstitial_close_delay_seconds, shown_name, found);
    ReadSeconds(root, base, "rewarded_video_seconds", settings.rewarded_video_seconds, shown_name,
                found);
    document->LocateProblems(found);
    // Judged only after all fields were read, so one run reports each bad field instead of
    // stopping at the first.
    bool ok = !found.HasErrors();
    problems.Append(found);
    if (!ok) return std::nullopt;
    return settings;
}

}  // namespace engine
