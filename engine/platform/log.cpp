/*
 * Filters messages by level, then passes each to the installed sink or, without one, to stderr.
 * One mutex guards the sink and threshold and stays held during output, so messages go out one at
 * a time.
 */
#include "engine/platform/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "log";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (static_cast<int>(level) < static_cast<int>(state.minimum)) return;
    if (state.sink) {
        // Runs under the lock, so a sink must not call Log itself: the mutex is not recursive.
        state.sink(level, message);
        return;
    }
    // A string_view need not be null-terminated, hence the explicit length.
    std::fprintf(stderr, "railstrike %s: %.*s\n", Prefix(level), static_cast<int>(message.size()),
                 message.data());
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

}  // namespace engine
