#pragma once
// The command line of the railstrike executable:
//   railstrike [--headless] [--frames N] [--seed S] [--data-dir D] [--content DIR]
//              [--scene FILE | --level K | --demo] [--autostart] [--report FILE]
//              [--record FILE] [--replay FILE] [--screenshot FILE [--at-frame N]] [--screen WxH]
//              [--autoplay] [--weapon ID [--fire-at X,Y] [--fire-every N]]
//              [--services-address http://HOST:PORT]
//   railstrike validate [CONTENT_DIR]
//   railstrike types [TYPE]

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace railstrike {

enum class Command { Run, Validate, Types };

struct Options {
    Command command = Command::Run;
    // Without a window; otherwise a window opens (or, without a display, the
    // run falls back to headless).
    bool headless = false;
    int frames = 600;  // frames to run headless, >= 0
    // Whether --frames was given: a windowed run then stops after that many,
    // otherwise when its window is closed.
    bool frames_given = false;
    uint64_t seed = 1;  // for engine::Random
    // Folder of the progress store; empty means KeyValueStore::DefaultDataFolder().
    std::filesystem::path data_dir;
    // Content folder, relative to the working directory unless absolute.
    std::filesystem::path content = "content";
    std::optional<std::filesystem::path> scene_file;
    std::optional<int> level;  // index into the build list, >= 0
    bool demo = false;         // the scene built in code instead of a content scene
    // Development: set the status to `playing` once the scene has started, as the
    // start screen's play button would.
    bool autostart = false;
    // Development: a bot plays the level (autoplay.hpp); the run ends when it is won or lost.
    bool autoplay = false;
    // `validate`: the content folder to check.
    std::filesystem::path validate_folder = "content";
    // `types`: the one type to describe; every type when absent.
    std::optional<std::string> types_type;
    // Where to write the run's summary as JSON, if anywhere.
    std::optional<std::filesystem::path> report;
    // Development, the weapon range (weapon_range.hpp): the weapon definition to
    // equip, by its file name in <content>/weapons; where to press, in screen
    // pixels; frames from one press to the next for single-shot weapons (>= 2).
    std::optional<std::string> weapon;
    std::optional<std::pair<float, float>> fire_at;
    int fire_every = 30;
    // Write the pointer events of the run to FILE (engine/input/replay_file.hpp);
    // feed those of FILE into it instead of live input. Both: what the replay
    // actually did (a second finger it ignored is left out).
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    // Render frame `at_frame` (>= 1) to a PNG file, then stop. Headless runs
    // render it offscreen.
    std::optional<std::filesystem::path> screenshot;
    int at_frame = 1;
    // Development: the screen's size in pixels for a headless run (and its
    // screenshot) instead of the phone's 720 x 1280.
    std::optional<std::pair<int, int>> screen;
    // Development: the services server, replacing the project's "services_address".
    std::optional<std::string> services_address;

    friend bool operator==(const Options&, const Options&) = default;
};

// Parsing stopped before a run: print `message` (to stdout when `code` is
// kExitOk, as after --help; otherwise to stderr) and exit with `code`. A
// rejected command line's message is two lines: what was wrong, then where the
// usage is.
struct ParseExit {
    int code;
    std::string message;
};

// argv[0] is the program name, as in main. Every message ends with a newline.
std::variant<Options, ParseExit> ParseOptions(int argc, const char* const* argv);

// "WIDTHxHEIGHT", each side 64 to 8192 pixels; nullopt otherwise.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

}  // namespace railstrike
