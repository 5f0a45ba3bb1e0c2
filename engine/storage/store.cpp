/*
 * Holds one process-wide pointer to a key-value store and forwards the static calls to it. Reads,
 * writes and deletes go through Target(), which loads the pointer once per call, so a call stays
 * with one store even if Use() swaps it midway. With no store, HasKey() gives false. Current()
 * reads the pointer directly and so reports nothing.
 */
#include "engine/storage/store.hpp"

#include <atomic>
#include <optional>
#include <string>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

std::atomic<KeyValueStore*> current_store{nullptr};
// Set once the missing store has been reported; cleared by Use() so each
// stretch without a store is reported once.
std::atomic<bool> reported_missing{false};

// The store to forward to, or nullptr after reporting (once) that there is none.
// key is nullopt for calls that take none.
KeyValueStore* Target(std::string_view call, std::optional<std::string_view> key) {
    KeyValueStore* store = current_store.load(std::memory_order_acquire);
    // The exchange runs only when store is null. It returns the old flag, so of several threads
    // arriving together just one sees false and goes on to log.
    if (store || reported_missing.exchange(true)) return store;
    // With no key the argument is empty, so the message reads Store::DeleteAll() without quotes.
    std::string argument = key ? std::string("\"").append(*key).append("\"") : "";
    Log::Warning("Store::" + std::string(call) + "(" + argument +
                 ") called with no store in use; reads give fallbacks and writes are dropped "
                 "until Store::Use() sets one");
    return nullptr;
}

}  // namespace

void Store::Use(KeyValueStore* store) {
    // The release pairs with the acquire loads in Target() and Current(): a thread that sees the
    // new pointer also sees the writes made before this call.
    current_store.store(store, std::memory_order_release);
    reported_missing.store(false);
}

KeyValueStore* Store::Current() {
    return current_store.load(std::memory_order_acquire);
}

int32_t Store::GetInt(std::string_view key, int32_t fallback) {
    KeyValueStore* store = Target("GetInt", key);
    return store ? store->GetInt(key, fallback) : fallback;
}

float Store::GetFloat(std::string_view key, float fallback) {
    KeyValueStore* store = Target("GetFloat", key);
    return store ? store->GetFloat(key, fallback) : fallback;
}

std::string Store::GetString(std::string_view key, std::string_view fallback) {
    KeyValueStore* store = Target("GetString", key);
    return store ? store->GetString(key, fallback) : std::string(fallback);
}

void Store::SetInt(std::string_view key, int32_t value) {
    if (KeyValueStore* store = Target("SetInt", key)) store->SetInt(key, value);
}

void Store::SetFloat(std::string_view key, float value) {
    if (KeyValueStore* store = Target("SetFloat", key)) store->SetFloat(key, value);
}

void Store::SetString(std::string_view key, std::string_view value) {
    if (KeyValueStore* store = Target("SetString", key)) store->SetString(key, value);
}

bool Store::HasKey(std::string_view key) {
    KeyValueStore* store = Target("HasKey", key);
    return store && store->HasKey(key);
}

void Store::DeleteKey(std::string_view key) {
    if (KeyValueStore* store = Target("DeleteKey", key)) store->DeleteKey(key);
}

void Store::DeleteAll() {
    if (KeyValueStore* store = Target("DeleteAll", std::nullopt)) store->DeleteAll();
}

}  // namespace engine
