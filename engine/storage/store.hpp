#pragma once
// Process-wide access to the progress store for game code:
//   Store::SetInt("Money", Store::GetInt("Money") + reward);
//
// Forwards to the KeyValueStore set with Use(). With none set, reads give the
// fallback and writes are dropped; the first such call logs one warning, so a
// store wired up too late shows in the log without flooding it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/key_value_store.hpp"

namespace engine {

class Store {
  public:
    // Not owned: the caller keeps store alive until it calls Use() again
    // (Use(nullptr) before destroying it). Safe from any thread.
    static void Use(KeyValueStore* store);
    static KeyValueStore* Current();

    static int32_t GetInt(std::string_view key, int32_t fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace engine
