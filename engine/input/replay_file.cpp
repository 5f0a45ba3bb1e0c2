/*
 * Converts recorded pointer events, frame steps and pauses to and from a line-based text, and
 * moves that text to and from disk. Reading takes a bounded number of bytes, splits them into
 * lines and words, has one reader check each line against the frames seen before it, and hands
 * over the result once the whole text has passed. Writing merges the lists by frame, in the order
 * within a frame that the reader demands, and refuses a text the reader would reject for its size.
 * Failures come back as false plus a message. The overloads for plain event lists wrap the same
 * path.
 */
#include "engine/input/replay_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/platform/std_compat.hpp"

namespace engine {
namespace {

// First word of each replay text, written by FormatReplay and demanded by ParseReplay; changing it
// makes existing recordings unreadable.
const std::string kHeader = "railstrike-replay";

// These words must stay the same as those in ActionNamed, or a written recording will not parse.
const char* ActionName(PointerAction action) {
    switch (action) {
        case PointerAction::Down:
            return "down";
        case PointerAction::Move:
            return "move";
        case PointerAction::Up:
            return "up";
    }
    // Reached for a value outside the enum; ActionNamed does not know this word, so such a line
    // fails to parse.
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
    auto [end, error] = FromChars(word.data(), word.data() + word.size(), value);
    // "12x" stops at the x, short of the word's end, and is refused instead of being read as 12. A
    // value out of range for T is refused through the error code.
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The words are views into the caller's text, so they must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        // Counting \r as a blank lets files with Windows line ends parse the same, since lines are
        // split at \n alone.
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) return words;
        // The last word has no blank after it: the search gives npos, which is cut to the line's
        // size, and the next round then finds nothing and returns.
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
    // Frame 0 is refused because the parser uses 0 for "no such line yet".
    if (!frame || *frame < 1) return "the frame must be a whole number from 1 up";
    // An equal frame passes, as one frame may hold several events.
    if (*frame < previous_frame) return "the frame goes back (the line before has a later one)";
    std::optional<PointerAction> action = ActionNamed(words[1]);
    if (!action) return "the action must be down, move or up";
    std::optional<float> x = Number<float>(words[2]);
    std::optional<float> y = Number<float>(words[3]);
    // A float can parse and still be infinite or NaN, so parsing alone is not enough.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return "the position must be two finite numbers";
    std::optional<int> finger = Number<int>(words[4]);
    // PointerInput marks "no pointer is down" with finger -1; a negative finger from a file could
    // be mistaken for that.
    if (!finger || *finger < 0) return "the finger must be a whole number from 0 up";
    event = {*frame, *action, {*x, *y}, *finger};
    return "";
}

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// The largest input, 999999999.999999999, gives just under 10^18 nanoseconds, while int64_t ends
// near 9.22 * 10^18. A tenth digit could reach 10^19 and overflow.
constexpr std::size_t kMaxWholeSecondDigits = 9;  // keeps the nanoseconds inside 63 bits

// "0.016702131": whole seconds, then at most nine decimals, read as whole
// nanoseconds without a detour through floating point.
std::optional<int64_t> Nanoseconds(std::string_view word) {
    std::size_t dot = word.find('.');
    std::string_view whole = word.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : word.substr(dot + 1);
    auto digits = [](std::string_view part) {
        // True for an empty part too, which is why the check below tests for emptiness separately.
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Refuses ".5", "5.", "-1", "1e3" and "1.2.3" (the second dot lands in the fraction and is no
    // digit). A word without a dot, such as "2", is fine.
    if (whole.empty() || whole.size() > kMaxWholeSecondDigits || fraction.size() > 9 ||
        !digits(whole) || !digits(fraction) || (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    // The optional needs no test here: one to nine decimal digits fit in int64_t.
    int64_t nanoseconds = *Number<int64_t>(whole) * kNanosecondsPerSecond;
    int64_t scale = kNanosecondsPerSecond;
    // For "0.25" the scale falls to 100000000 and adds 200000000, then to 10000000 and adds
    // 50000000: 250000000 in all. Nine digits at most keep the scale from dropping below 1.
    for (char digit : fraction) {
        scale /= 10;
        nanoseconds += (digit - '0') * scale;
    }
    return nanoseconds;
}

// Expects zero or more. The zero padding carries the value: 16702131 must become "0.016702131", as
// without it the text would read "0.16702131", ten times as long.
std::string FormatSeconds(int64_t nanoseconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09lld",
                  static_cast<long long>(nanoseconds / kNanosecondsPerSecond),
                  static_cast<long long>(nanoseconds % kNanosecondsPerSecond));
    return text;
}

// What is wrong with one step line ("" when nothing), filling `step`.
std::string ReadStep(const std::vector<std::string_view>& words, uint64_t previous_frame,
                     uint64_t last_step_frame, uint64_t last_event_frame, FrameStep& step) {
    if (words.size() != 3) return "expected \"<frame> step <seconds>\"";
    std::optional<uint64_t> frame = Number<uint64_t>(words[0]);
    if (!frame || *frame < 1) return "the frame must be a whole number from 1 up";
    if (*frame < previous_frame) return "the frame goes back (the line before has a later one)";
    // last_step_frame is 0 until a step has been read, which no accepted frame equals.
    if (*frame == last_step_frame) return "the frame already has a step";
    // Equality is enough, since an earlier frame was refused above: after an event of frame 7, "7
    // step 0.01" is refused but "8 step 0.01" passes.
    if (*frame == last_event_frame) return "a frame's step must come before its events";
    std::optional<int64_t> nanoseconds = Nanoseconds(words[2]);
    if (!nanoseconds)
        return "the step must be seconds with at most nine decimals, like 0.016666667";
    step = {*frame, *nanoseconds};
    return "";
}

// What is wrong with one pause line ("" when nothing), filling `pause`.
std::string ReadPause(const std::vector<std::string_view>& words, uint64_t previous_frame,
                      uint64_t last_pause_frame, uint64_t last_other_frame, FramePause& pause) {
    if (words.size() != 3) return "expected \"<frame> pause <seconds>\"";
    std::optional<uint64_t> frame = Number<uint64_t>(words[0]);
    if (!frame || *frame < 1) return "the frame must be a whole number from 1 up";
    if (*frame < previous_frame) return "the frame goes back (the line before has a later one)";
    if (*frame == last_pause_frame) return "the frame already has a pause";
    // last_other_frame is the later of the last step's and the last event's frame, so one
    // comparison covers both kinds.
    if (*frame == last_other_frame) return "a frame's pause must come before its step and events";
    std::optional<int64_t> nanoseconds = Nanoseconds(words[2]);
    if (!nanoseconds)
        return "the pause must be seconds with at most nine decimals, like 2.500000000";
    pause = {*frame, *nanoseconds};
    return "";
}

std::string FormatEvent(const PointerEvent& event) {
    // Nine significant digits give back the same float.
    char line[128];
    // The float 0.1 is written as 0.100000001. Unlike FormatSeconds, the text ends its own line.
    std::snprintf(line, sizeof line, "%llu %s %.9g %.9g %d\n",
                  static_cast<unsigned long long>(event.frame), ActionName(event.action),
                  static_cast<double>(event.position.x), static_cast<double>(event.position.y),
                  event.finger);
    return line;
}

// For callers that hold the whole text and know its true size; ReadReplayFile stops reading early
// and words its own message.
std::string TooLarge(const std::string& source, std::size_t bytes) {
    return source + ": the file is " + std::to_string(bytes) + " bytes; a replay file is at most " +
           std::to_string(kMaxReplayBytes) + " bytes";
}

// `lines` is 0 when the reader stopped counting at the limit.
std::string TooLong(const std::string& source, std::size_t lines) {
    return source + ": a replay file holds at most " + std::to_string(kMaxReplayLines) +
           " lines; this one has " + (lines ? std::to_string(lines) : std::string("more"));
}

}  // namespace

// Frame by frame: the pause, then the step, then the events.
std::string FormatReplay(const Replay& replay) {
    // Plain events stay in format 1. Steps or pauses need format 2, because under 1 the parser
    // takes their lines for events and fails on the word count.
    int version = replay.steps.empty() && replay.pauses.empty() ? 1 : 2;
    std::string text = kHeader + " " + std::to_string(version) + "\n# frame action x y finger\n";
    if (!replay.steps.empty()) text += "# frame step seconds\n";
    if (!replay.pauses.empty()) text += "# frame pause seconds\n";
    // Both cursors only move forward, so each list must already be in frame order; nothing here
    // sorts.
    std::size_t next_event = 0, next_step = 0;
    // Every step and event of frames before `frame`, or through it when
    // `through` (the last frame may be the largest a frame can be).
    auto until = [&](uint64_t frame, bool through) {
        while (next_step < replay.steps.size() || next_event < replay.events.size()) {
            bool steps_left = next_step < replay.steps.size();
            bool events_left = next_event < replay.events.size();
            // UINT64_MAX stands in for an exhausted list but is also a possible frame, so the
            // choice below asks steps_left and events_left again rather than trusting the
            // comparison.
            uint64_t step_frame = steps_left ? replay.steps[next_step].frame : UINT64_MAX;
            uint64_t event_frame = events_left ? replay.events[next_event].frame : UINT64_MAX;
            uint64_t first = std::min(step_frame, event_frame);
            if (first > frame || (first == frame && !through)) return;
            // On a tie the step goes first, as ReadStep refuses a step after its frame's events.
            if (steps_left && (!events_left || step_frame <= event_frame)) {
                const FrameStep& step = replay.steps[next_step++];
                text +=
                    std::to_string(step.frame) + " step " + FormatSeconds(step.nanoseconds) + "\n";
            } else {
                text += FormatEvent(replay.events[next_event++]);
            }
        }
    };
    for (const FramePause& pause : replay.pauses) {
        // Stops short of the pause's own frame. With a pause at 5 and steps and events at 4 and 5,
        // the order is step 4, event 4, pause 5, step 5, event 5.
        until(pause.frame, false);
        text += std::to_string(pause.frame) + " pause " + FormatSeconds(pause.nanoseconds) + "\n";
    }
    until(UINT64_MAX, true);
    return text;
}

// On failure `replay` keeps its old content and `error` describes the first problem found; on
// success `error` is left alone.
bool ParseReplay(std::string_view text, const std::string& source, Replay& replay,
                 std::string& error) {
    if (text.size() > kMaxReplayBytes) {
        error = TooLarge(source, text.size());
        return false;
    }
    Replay read;
    int version = 0;
    uint64_t previous_frame = 0, last_step_frame = 0, last_event_frame = 0, last_pause_frame = 0;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    // The second condition runs the loop once for an empty text, so it fails on the missing header
    // instead of passing as an empty replay. A newline at the very end starts no further line.
    for (std::size_t at = 0; at < text.size() || number == 0;) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Blank lines and comments count too, which matches the newline count WriteReplayFile
        // makes.
        if (++number > static_cast<int>(kMaxReplayLines)) {
            error = TooLong(source, 0);
            return false;
        }
        std::vector<std::string_view> words = Words(line);
        // Version 0 means the header is still to come, so no blank line or comment may precede it.
        if (version == 0) {
            if (words.size() != 2 || words[0] != kHeader)
                return fail("not a replay file: the first line must be \"" + kHeader + " " +
                            std::to_string(kReplayFormatVersion) + "\"");
            std::optional<int> named = Number<int>(words[1]);
            if (!named || *named < 1 || *named > kReplayFormatVersion)
                return fail("replay format " + std::string(words[1]) + " is not known (this is " +
                            std::to_string(kReplayFormatVersion) + " or older)");
            version = *named;
            continue;
        }
        if (words.empty() || words[0].starts_with('#')) continue;
        if (version >= 2 && words.size() >= 2 && words[1] == "pause") {
            FramePause pause;
            uint64_t last_other = std::max(last_step_frame, last_event_frame);
            if (std::string problem =
                    ReadPause(words, previous_frame, last_pause_frame, last_other, pause);
                !problem.empty())
                return fail(problem);
            // previous_frame is shared by all three kinds of line, which keeps the file as a whole
            // in frame order; the last_ values hold the order within one frame.
            previous_frame = last_pause_frame = pause.frame;
            read.pauses.push_back(pause);
            continue;
        }
        if (version >= 2 && words.size() >= 2 && words[1] == "step") {
            FrameStep step;
            if (std::string problem =
                    ReadStep(words, previous_frame, last_step_frame, last_event_frame, step);
                !problem.empty())
                return fail(problem);
            previous_frame = last_step_frame = step.frame;
            read.steps.push_back(step);
            continue;
        }
        // Whatever is no pause or step is read as an event, so a misspelt keyword is reported as a
        // faulty event line.
        PointerEvent event;
        if (std::string problem = ReadEvent(words, previous_frame, event); !problem.empty())
            return fail(problem);
        previous_frame = last_event_frame = event.frame;
        read.events.push_back(event);
    }
    replay = std::move(read);
    return true;
}

std::string FormatReplay(const std::vector<PointerEvent>& events) {
    return FormatReplay(Replay{events, {}, {}});
}

// Steps and pauses are still checked, and can fail the parse, before they are dropped.
bool ParseReplay(std::string_view text, const std::string& source,
                 std::vector<PointerEvent>& events, std::string& error) {
    Replay replay;
    if (!ParseReplay(text, source, replay, error)) return false;
    events = std::move(replay.events);
    return true;
}

bool ReadReplayFile(const std::filesystem::path& file, Replay& replay, std::string& error) {
    std::error_code kind_error;
    // Some platforms let a folder be opened as a stream, so it is told apart first. A missing file
    // gives false here and is reported by the open below.
    if (std::filesystem::is_directory(file, kind_error)) {
        error = file.string() + ": this is a folder, not a replay file";
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = file.string() + ": cannot read the replay file";
        return false;
    }
    // Read one byte past the limit and no more, whatever the file is (a pipe, a
    // device that never ends): enough to know it is too large.
    std::string text(kMaxReplayBytes + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream.gcount()));
    // A file shorter than the buffer sets eof and fail, which is the normal case; bad alone means
    // a real read error.
    if (stream.bad()) {
        error = file.string() + ": cannot read the replay file";
        return false;
    }
    if (text.size() > kMaxReplayBytes) {
        error = file.string() + ": the file is larger than a replay file may be (" +
                std::to_string(kMaxReplayBytes) + " bytes)";
        return false;
    }
    return ParseReplay(text, file.string(), replay, error);
}

bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error) {
    // Formatting and the size check come before the file is opened, as opening empties it: a
    // refused recording leaves an existing file untouched.
    std::string text = FormatReplay(replay);
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (text.size() > kMaxReplayBytes || lines > kMaxReplayLines) {
        error = (text.size() > kMaxReplayBytes ? TooLarge(file.string(), text.size())
                                               : TooLong(file.string(), lines)) +
                ": the recording is not written, as it would not replay; record a shorter run";
        return false;
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    // Closing flushes what is still buffered, so a full disk may show up only here; testing the
    // stream earlier could miss it. A failed write can leave a partial file behind.
    stream.close();
    if (stream) return true;
    error = file.string() + ": cannot write the replay file";
    return false;
}

bool ReadReplayFile(const std::filesystem::path& file, std::vector<PointerEvent>& events,
                    std::string& error) {
    Replay replay;
    if (!ReadReplayFile(file, replay, error)) return false;
    events = std::move(replay.events);
    return true;
}

// With no steps or pauses the file is written in format 1.
bool WriteReplayFile(const std::filesystem::path& file, const std::vector<PointerEvent>& events,
                     std::string& error) {
    return WriteReplayFile(file, Replay{events, {}, {}}, error);
}

}  // namespace engine
