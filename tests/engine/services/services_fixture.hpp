#pragma once
// A store in memory, a log that records its lines, and a main-thread queue
// drained by the test until the work it waits for has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"

namespace services_test {

class ServicesFixture : public ::testing::Test {
  protected:
    ServicesFixture() {
        engine::Store::Use(store_.get());
        engine::Log::SetSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(log_mutex_);
            log_.emplace_back(line);
        });
    }
    ~ServicesFixture() override {
        engine::Log::SetSink(nullptr);
        engine::Store::Use(nullptr);
    }

    // Drains the queue until `done` holds, for at most `limit` of real time.
    bool DrainUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            queue_.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::vector<std::string> Log() {
        std::lock_guard lock(log_mutex_);
        return log_;
    }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
    engine::MainThreadQueue queue_;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

}  // namespace services_test
