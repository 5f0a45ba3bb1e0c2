// Cost of the progress store's write-through: every SetInt is its own committed
// WAL transaction. Reads and an in-memory store are measured for comparison.
// us_per_write / us_per_read are mean microseconds of wall time per call.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/storage/key_value_store.hpp"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

constexpr int kKeysPerIteration = 1000;

// A file store in a fresh folder under the temp folder, removed afterwards.
class ScratchStore {
  public:
    ScratchStore()
        : folder_(fs::temp_directory_path() /
                  ("railstrike-bench-storage-" + std::to_string(getpid()))) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        store_ = KeyValueStore::Open(folder_ / KeyValueStore::kFileName);
    }
    ~ScratchStore() {
        store_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    KeyValueStore* operator->() const { return store_.get(); }

  private:
    fs::path folder_;
    std::unique_ptr<KeyValueStore> store_;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeysPerIteration; ++i)
        keys.push_back("key" + std::to_string(i));
    return keys;
}

// Times each iteration on the wall clock (a commit's cost is mostly I/O, not
// CPU) and reports the mean microseconds per operation under name.
class PerOperationTimer {
  public:
    explicit PerOperationTimer(const char* name) : name_(name) {}
    void Start() { start_ = Clock::now(); }
    void Stop() { total_ += Clock::now() - start_; }
    void Report(benchmark::State& state) const {
        const double operations = static_cast<double>(state.iterations()) * kKeysPerIteration;
        const double us = std::chrono::duration<double, std::micro>(total_).count();
        state.counters[name_] = us / operations;
        state.SetItemsProcessed(static_cast<int64_t>(operations));
    }

  private:
    using Clock = std::chrono::steady_clock;
    const char* name_;
    Clock::time_point start_;
    Clock::duration total_{};
};

void WriteAll(KeyValueStore* store, const std::vector<std::string>& keys, int32_t& value) {
    for (const std::string& key : keys)
        store->SetInt(key, ++value);
}

void BM_SetIntWriteThrough(benchmark::State& state) {
    ScratchStore store;
    const std::vector<std::string> keys = Keys();
    int32_t value = 0;
    PerOperationTimer timer("us_per_write");
    for (auto _ : state) {
        timer.Start();
        WriteAll(store.operator->(), keys, value);
        timer.Stop();
    }
    if (!store->IsPersistent()) state.SkipWithError("store fell back to memory");
    timer.Report(state);
}
BENCHMARK(BM_SetIntWriteThrough)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GetInt(benchmark::State& state) {
    ScratchStore store;
    const std::vector<std::string> keys = Keys();
    int32_t value = 0;
    WriteAll(store.operator->(), keys, value);
    int64_t sum = 0;
    PerOperationTimer timer("us_per_read");
    for (auto _ : state) {
        timer.Start();
        for (const std::string& key : keys)
            sum += store->GetInt(key);
        timer.Stop();
    }
    benchmark::DoNotOptimize(sum);
    timer.Report(state);
}
BENCHMARK(BM_GetInt)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SetIntInMemory(benchmark::State& state) {
    auto store = KeyValueStore::OpenInMemory();
    const std::vector<std::string> keys = Keys();
    int32_t value = 0;
    PerOperationTimer timer("us_per_write");
    for (auto _ : state) {
        timer.Start();
        WriteAll(store.get(), keys, value);
        timer.Stop();
    }
    timer.Report(state);
}
BENCHMARK(BM_SetIntInMemory)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
