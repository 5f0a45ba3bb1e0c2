#include "engine/core/problem.hpp"

#include "engine/core/printable.hpp"

#include <algorithm>
#include <vector>

namespace engine {

// A problem of no file (a scene built in code, a load asked of no scene) starts
// with its pointer or its message.
std::string Problem::Format() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
    if (!text.empty()) text += ": ";
    if (severity == Severity::Warning) text += "warning: ";
    if (!pointer.empty()) text += pointer + ": ";
    // Keys, paths and values come from data: a NUL or a stray byte in one shows as \xNN.
    return Printable(text + message);
}

void Problems::Error(std::string file, std::string pointer, std::string message) {
    list_.push_back({std::move(file), std::move(pointer), std::move(message), Severity::Error});
}

void Problems::Warning(std::string file, std::string pointer, std::string message) {
    list_.push_back({std::move(file), std::move(pointer), std::move(message), Severity::Warning});
}

void Problems::Append(const Problems& other) {
    list_.insert(list_.end(), other.list_.begin(), other.list_.end());
}

bool Problems::HasErrors() const {
    return ErrorCount() > 0;
}

std::size_t Problems::ErrorCount() const {
    return static_cast<std::size_t>(std::count_if(list_.begin(), list_.end(), [](const Problem& p) {
        return p.severity == Severity::Error;
    }));
}

std::vector<std::string> Problems::Formatted() const {
    std::vector<std::string> lines;
    for (const Problem& problem : list_)
        lines.push_back(problem.Format());
    return lines;
}

}  // namespace engine
