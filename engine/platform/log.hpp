#pragma once
// The engine's log: one line per message on stderr, and an optional capture
// for tests that check what was reported.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Replaces the output (nullptr restores stderr). Tests use it to capture lines.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetSink(Sink sink);
    // Below this level nothing is written (tests and benchmarks silence info lines).
    static void SetMinimumLevel(LogLevel level);
};

}  // namespace engine
