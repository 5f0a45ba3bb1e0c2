#pragma once
// Reads back the one line a headless run prints, strictly: exactly
// "result: status=S frames=N objects=N routines=N\n" and nothing else.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "app/headless_run.hpp"

namespace testing_support {

// The value of `key=` at the front of `text`, up to the next space or newline;
// `text` moves past it and the separator.
inline std::optional<std::string_view> TakeField(std::string_view& text, std::string_view key,
                                                 char separator) {
    std::string key_eq = std::string(key) + "=";
    if (text.substr(0, key_eq.size()) != key_eq) return std::nullopt;
    text.remove_prefix(key_eq.size());
    std::size_t end = text.find(separator);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    std::string_view value = text.substr(0, end);
    text.remove_prefix(end + 1);
    return value;
}

template <class T>
bool ReadNumber(std::optional<std::string_view> field, T& number) {
    if (!field) return false;
    auto [stop, error] = std::from_chars(field->data(), field->data() + field->size(), number);
    return error == std::errc{} && stop == field->data() + field->size();
}

inline std::optional<railstrike::RunSummary> ParseResultLine(std::string_view text) {
    constexpr std::string_view kPrefix = "result: ";
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    railstrike::RunSummary summary;
    std::optional<std::string_view> status = TakeField(text, "status", ' ');
    if (!status) return std::nullopt;
    summary.status = std::string(*status);
    if (!ReadNumber(TakeField(text, "frames", ' '), summary.frames) ||
        !ReadNumber(TakeField(text, "objects", ' '), summary.objects) ||
        !ReadNumber(TakeField(text, "routines", '\n'), summary.routines) || !text.empty())
        return std::nullopt;
    return summary;
}

}  // namespace testing_support
