#pragma once
// The game's wrappers of the analytics, remote-configuration, social and
// install-tracking reports. Without a current service host they do nothing,
// and the typed getters read as if every value were empty.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Analytics {

class RemoteConfigEvents {
  public:
    using DefaultValue = std::variant<std::string, int32_t>;
    // The defaults handed to the configuration before a fetch.
    static const std::map<std::string, DefaultValue> Defaults;

    // The text of `key`, unchanged.
    static std::string GetStringValue(const std::string& key);
    // 0 for an empty text; otherwise the text as a decimal 32-bit integer. A text
    // that is not one (letters, a fraction, out of range) also gives 0.
    static int32_t GetIntValue(const std::string& key);
    // False for an empty text; otherwise whether its decimal integer is above 0.
    // A text that is not a decimal integer is true only when it is "true" (in
    // any case), so a remote boolean reads as one.
    static bool GetBoolValue(const std::string& key);
    // Empty for an empty text; otherwise the pieces between commas as decimal
    // integers, in order. Pieces that are empty or not integers are left out.
    static std::vector<int32_t> GetListInt(const std::string& key);

    // Makes sure the remote configuration is in place for this version of the
    // application, then calls `callback` (at once when it already is; on the
    // main thread after the fetch otherwise, whatever its outcome).
    static void SetRemoteConfig(std::function<void()> callback);
    // Start-up report: the configuration logs errors only, and the platform is
    // set as a user property.
    static void AppOpenEvent();

    // The key of the store that holds the version last configured for.
    static constexpr const char* kVersionKey = "app.version";
};

// The text rules of the getters, for values that come from anywhere.
bool ParseDecimal(const std::string& text, int32_t& value);

class SocialSdkEvents {
  public:
    static void ActivateApp();

  private:
    static void OnInit();
};

class InstallTrackerEvents {
  public:
    // The install-tracking key: a setting of the build, never in code.
    static std::string ApiKey();
    static void ConnectEvent();
};

// Kept for the attribution service that has no backend yet: the settings are
// read and checked, and nothing is connected.
class AttributionEvents {
  public:
    static std::string AppID();
    static std::string DevKey();
    static void ConnectEvent() {}
};

class ImpressionListener {
  public:
    static inline bool _subscribed = false;
    // No impressions are reported by the house network; the callback is never called.
    static void ListenForImpressions(std::function<void(const std::string&)> /*callback*/) {}
};

}  // namespace Analytics
