#include "engine/input/replay_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine {
namespace {

const std::string kHeader = "railstrike-replay";

const char* ActionName(PointerAction action) {
    switch (action) {
        case PointerAction::Down:
            return "down";
        case PointerAction::Move:
            return "move";
        case PointerAction::Up:
            return "up";
    }
    return "?";
}

std::optional<PointerAction> ActionNamed(std::string_view name) {
    if (name == "down") return PointerAction::Down;
    if (name == "move") return PointerAction::Move;
    if (name == "up") return PointerAction::Up;
    return std::nullopt;
}

// Whole-word number: nothing may follow it in the word.
template <class T>
std::optional<T> Number(std::string_view word) {
    T value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) return words;
        std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

// What is wrong with one event line ("" when nothing), filling `event`.
std::string ReadEvent(const std::vector<std::string_view>& words, uint64_t previous_frame,
                      PointerEvent& event) {
    if (words.size() != 5)
        return "expected \"<frame> <down|move|up> <x> <y> <finger>\", found " +
               std::to_string(words.size()) + " words";
    std::optional<uint64_t> frame = Number<uint64_t>(words[0]);
    if (!frame || *frame < 1) return "the frame must be a whole number from 1 up";
    if (*frame < previous_frame) return "the frame goes back (the line before has a later one)";
    std::optional<PointerAction> action = ActionNamed(words[1]);
    if (!action) return "the action must be down, move or up";
    std::optional<float> x = Number<float>(words[2]);
    std::optional<float> y = Number<float>(words[3]);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return "the position must be two finite numbers";
    std::optional<int> finger = Number<int>(words[4]);
    if (!finger || *finger < 0) return "the finger must be a whole number from 0 up";
    event = {*frame, *action, {*x, *y}, *finger};
    return "";
}

}  // namespace

std::string FormatReplay(const std::vector<PointerEvent>& events) {
    std::string text =
        kHeader + " " + std::to_string(kReplayFormatVersion) + "\n# frame action x y finger\n";
    char line[128];
    for (const PointerEvent& event : events) {
        // Nine significant digits give back the same float.
        std::snprintf(line, sizeof line, "%llu %s %.9g %.9g %d\n",
                      static_cast<unsigned long long>(event.frame), ActionName(event.action),
                      static_cast<double>(event.position.x), static_cast<double>(event.position.y),
                      event.finger);
        text += line;
    }
    return text;
}

bool ParseReplay(std::string_view text, const std::string& source,
                 std::vector<PointerEvent>& events, std::string& error) {
    std::vector<PointerEvent> read;
    bool header_seen = false;
    uint64_t previous_frame = 0;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    for (std::size_t at = 0; at < text.size() || number == 0;) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        std::vector<std::string_view> words = Words(line);
        if (!header_seen) {
            if (words.size() != 2 || words[0] != kHeader)
                return fail("not a replay file: the first line must be \"" + kHeader + " " +
                            std::to_string(kReplayFormatVersion) + "\"");
            if (Number<int>(words[1]) != kReplayFormatVersion)
                return fail("replay format " + std::string(words[1]) + " is not known (this is " +
                            std::to_string(kReplayFormatVersion) + ")");
            header_seen = true;
            continue;
        }
        if (words.empty() || words[0].starts_with('#')) continue;
        PointerEvent event;
        if (std::string problem = ReadEvent(words, previous_frame, event); !problem.empty())
            return fail(problem);
        previous_frame = event.frame;
        read.push_back(event);
    }
    events = std::move(read);
    return true;
}

bool ReadReplayFile(const std::filesystem::path& file, std::vector<PointerEvent>& events,
                    std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = file.string() + ": cannot read the replay file";
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return ParseReplay(text.str(), file.string(), events, error);
}

bool WriteReplayFile(const std::filesystem::path& file, const std::vector<PointerEvent>& events,
                     std::string& error) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << FormatReplay(events);
    stream.close();
    if (stream) return true;
    error = file.string() + ": cannot write the replay file";
    return false;
}

}  // namespace engine
