/*
 * Turns the command line into Options, or into a ParseExit when there is nothing to run. The
 * Describe functions bind each CLI11 option to a field of RawOptions, mostly as text, and attach a
 * validator to those that take a value. Once parsing succeeds, Convert turns the text into typed
 * values. Numbers, screen points and screen sizes go through the same parser in the validator and
 * in Convert, which is why Convert can dereference its numbers without checking them again.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>

#include "app/exit_codes.hpp"
#include "app/weapon_range.hpp"
#include "engine/services/service_settings.hpp"

namespace railstrike {
namespace {

// Plain decimal only: CLI11's own integer conversion also reads octal and hex
// and lets a negative number wrap around into an unsigned one.
template <class T>
std::optional<T> ParseDecimal(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x" yields 12 but stops at the x, and "99999999999" is out
    // of range for an int, so both give nullopt. A leading space or plus sign is refused too.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// The lower bound is inclusive and the upper one is the type's own limit, so WholeNumber<int>(2)
// reports the range as 2..2147483647.
template <class T>
CLI::Validator WholeNumber(T min) {
    std::string range = std::to_string(min) + ".." + std::to_string(std::numeric_limits<T>::max());
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // message. The bound and the range text are captured by value because the validator outlives
    // this call.
    return CLI::Validator(
        [min, range](std::string& text) -> std::string {
            std::optional<T> value = ParseDecimal<T>(text);
            if (value && *value >= min) return {};
            return "expected a whole number in " + range + ", got \"" + text + "\"";
        },
        "");
}

// Refuses an explicit empty value such as --data-dir "", which would otherwise be taken for the
// default folder.
CLI::Validator NonEmpty() {
    return CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; },
        "");
}

// The values as typed; converted once CLI11 has checked them.
struct RawOptions {
    bool headless = false;
    // The numeric defaults must themselves be valid decimal text, since Convert parses them
    // whether or not the option was given. They repeat the defaults in Options, so change both
    // together.
    std::string frames = "600";
    std::string seed = "1";
    std::string data_dir;
    std::string content = "content";
    std::string scene_file;
    std::string level;
    std::string report;
    std::string record;
    std::string replay;
    std::string screenshot;
    std::string at_frame = "1";
    std::string screen;
    bool demo = false;
    bool autostart = false;
    bool autoplay = false;
    std::string validate_folder = "content";
    std::string types_type;
    std::string weapon;
    std::string fire_at;
    std::string fire_every = "30";
    std::string services_address;
};

CLI::Validator ScreenPoint() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ParseScreenPoint(text)) return {};
            return "expected X,Y in screen pixels (two numbers of 0 or more), got \"" + text + "\"";
        },
        "");
}

CLI::Validator ScreenSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ParseScreenSize(text)) return {};
            return "expected WIDTHxHEIGHT in pixels (each 64 to 8192), got \"" + text + "\"";
        },
        "");
}

// The weapon option is kept in a variable so that the options below can refer to it: firing
// options without --weapon are an error, and so is --autoplay together with it.
void DescribeWeaponRange(CLI::App& app, RawOptions& raw) {
    CLI::Option* weapon =
        app.add_option("--weapon", raw.weapon,
                       "Development: equip the weapon definition <content>/weapons/ID.json")
            ->type_name("ID")
            ->check(NonEmpty());
    app.add_option("--fire-at", raw.fire_at, "Development: press the screen at X,Y to fire")
        ->type_name("X,Y")
        ->check(ScreenPoint())
        ->needs(weapon);
    // The dependency applies only when the option is typed; its default of 30 does not demand
    // --weapon.
    app.add_option("--fire-every", raw.fire_every,
                   "Development: frames between presses of a single-shot weapon (2 or more)")
        ->type_name("N")
        ->check(WholeNumber<int>(2))
        ->needs(weapon)
        ->capture_default_str();
    app.add_flag("--autoplay", raw.autoplay,
                 "Development: a bot plays the level through the pointer; ends at win or gameover")
        ->excludes(weapon);
}

void DescribeCapture(CLI::App& app, RawOptions& raw) {
    app.add_option("--record", raw.record, "Write the run's pointer events to FILE")
        ->type_name("FILE")
        ->check(NonEmpty());
    app.add_option("--replay", raw.replay,
                   "Feed the pointer events of FILE into the run instead of live input")
        ->type_name("FILE")
        ->check(NonEmpty());
    CLI::Option* screenshot =
        app.add_option("--screenshot", raw.screenshot, "Render a frame to FILE (PNG), then stop")
            ->type_name("FILE")
            ->check(NonEmpty());
    app.add_option("--at-frame", raw.at_frame, "The frame --screenshot renders (1 or more)")
        ->type_name("N")
        ->check(WholeNumber<int>(1))
        ->needs(screenshot)
        ->capture_default_str();
    // Does not depend on --screenshot, because the size also applies to a headless run that takes
    // no picture.
    app.add_option("--screen", raw.screen,
                   "Development: the screen size of a headless run or a screenshot, "
                   "WIDTHxHEIGHT pixels (default 720x1280)")
        ->type_name("WxH")
        ->check(ScreenSize());
}

void Describe(CLI::App& app, RawOptions& raw) {
    app.add_flag("--headless", raw.headless, "Run without a window");
    app.add_option("--frames", raw.frames,
                   "Frames to run (0 or more); a window otherwise runs until it is closed")
        ->type_name("N")
        ->check(WholeNumber<int>(0))
        ->capture_default_str();
    app.add_option("--seed", raw.seed, "Seed of the game's random numbers (0 or more)")
        ->type_name("S")
        ->check(WholeNumber<uint64_t>(0))
        ->capture_default_str();
    app.add_option("--data-dir", raw.data_dir, "Folder of the progress store")
        ->type_name("DIR")
        ->check(NonEmpty());
    app.add_option("--content", raw.content, "Content folder")
        ->type_name("DIR")
        ->check(NonEmpty())
        ->capture_default_str();
    // This option, --level and --demo are kept in variables for the exclusions below, since each
    // picks the scene to start from.
    CLI::Option* scene = app.add_option("--scene", raw.scene_file, "Scene file to play")
                             ->type_name("FILE")
                             ->check(NonEmpty());
    // Only the lower bound can be checked here; the upper one depends on the build list, which is
    // read when the first scene is loaded.
    CLI::Option* level =
        app.add_option("--level", raw.level, "Build-list index of the level (0 or more)")
            ->type_name("K")
            ->check(WholeNumber<int>(0));
    CLI::Option* demo = app.add_flag("--demo", raw.demo, "Run the demo scene built in code");
    app.add_flag("--autostart", raw.autostart,
                 "Development: start playing once the scene has started (no play button)");
    scene->excludes(level);
    // With the line above, this covers all three pairs, so at most one of the three can be given.
    demo->excludes(scene)->excludes(level);
    app.add_option("--report", raw.report, "Write the run's summary to FILE as JSON")
        ->type_name("FILE")
        ->check(NonEmpty());
    app.add_option("--services-address", raw.services_address,
                   "Development: the services server to use instead of the project's setting")
        ->type_name("http://HOST:PORT")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                engine::ServiceAddress address;
                if (engine::ParseServiceAddress(text, address)) return {};
                return "expected http://host[:port] (no path), got \"" + text + "\"";
            },
            ""));
    DescribeCapture(app, raw);
}

// The folder is a positional argument with its own default. A --content given before the
// subcommand has no effect on it.
void DescribeValidate(CLI::App& app, RawOptions& raw) {
    CLI::App* validate = app.add_subcommand(
        "validate", "Check every content file; print each problem as file:line:column");
    validate->add_option("CONTENT_DIR", raw.validate_folder, "Content folder")
        ->check(NonEmpty())
        ->capture_default_str();
}

void DescribeTypes(CLI::App& app, RawOptions& raw) {
    CLI::App* types = app.add_subcommand(
        "types", "Print every component and asset type scene files may use, with its fields");
    types->add_option("TYPE", raw.types_type, "Only this type (as scene files name it)")
        ->check(NonEmpty());
}

// Must run only after a successful parse. For a subcommand it copies that command's own argument
// and returns, leaving the run options at their defaults.
Options Convert(const CLI::App& app, const RawOptions& raw) {
    Options options;
    if (app.got_subcommand("validate")) {
        options.command = Command::Validate;
        options.validate_folder = raw.validate_folder;
        return options;
    }
    if (app.got_subcommand("types")) {
        options.command = Command::Types;
        if (!raw.types_type.empty()) options.types_type = raw.types_type;  // NonEmpty when given
        return options;
    }
    options.demo = raw.demo;
    options.autostart = raw.autostart;
    options.autoplay = raw.autoplay;
    options.headless = raw.headless;
    options.frames = *ParseDecimal<int>(raw.frames);
    options.seed = *ParseDecimal<uint64_t>(raw.seed);
    options.data_dir = raw.data_dir;
    options.content = raw.content;
    // The count tells an option that was given from one left out, so the optional stays empty in
    // the second case.
    if (app.count("--scene") > 0) options.scene_file = raw.scene_file;
    if (app.count("--level") > 0) options.level = *ParseDecimal<int>(raw.level);
    if (app.count("--report") > 0) options.report = raw.report;
    if (app.count("--services-address") > 0) options.services_address = raw.services_address;
    if (app.count("--weapon") > 0) options.weapon = raw.weapon;
    if (app.count("--fire-at") > 0) options.fire_at = ParseScreenPoint(raw.fire_at);
    options.fire_every = *ParseDecimal<int>(raw.fire_every);
    // True even for --frames 600, which equals the default: a windowed run needs to know that a
    // limit was asked for.
    options.frames_given = app.count("--frames") > 0;
    if (app.count("--record") > 0) options.record = raw.record;
    if (app.count("--replay") > 0) options.replay = raw.replay;
    if (app.count("--screenshot") > 0) options.screenshot = raw.screenshot;
    options.at_frame = *ParseDecimal<int>(raw.at_frame);
    if (app.count("--screen") > 0) options.screen = ParseScreenSize(raw.screen);
    return options;
}

}  // namespace

std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
    // Splits at the first lowercase x: "720x1280" gives 720 and 1280, while "640x480x2" leaves
    // "480x2" as the height, which is not a number and is refused. A missing side fails in the
    // same way.
    std::size_t cross = text.find('x');
    if (cross == std::string::npos) return std::nullopt;
    std::optional<int> width = ParseDecimal<int>(text.substr(0, cross));
    std::optional<int> height = ParseDecimal<int>(text.substr(cross + 1));
    auto fits = [](std::optional<int> side) { return side && *side >= 64 && *side <= 8192; };
    if (!fits(width) || !fits(height)) return std::nullopt;
    return std::make_pair(*width, *height);
}

std::variant<Options, ParseExit> ParseOptions(int argc, const char* const* argv) {
    CLI::App app{"railstrike: a rail shooter. Opens a window unless run --headless.", "railstrike"};
    // CLI11 keeps references to these fields and writes to them during the parse, so this object
    // has to stay in place until Convert has read it.
    RawOptions raw;
    Describe(app, raw);
    DescribeWeaponRange(app, raw);
    DescribeValidate(app, raw);
    DescribeTypes(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help arrives here too, as a "success" exit.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return ParseExit{kExitOk, app.help()};
        // The error alone: the full help would push it off the top of the terminal.
        return ParseExit{kExitUsage, "railstrike: " + std::string(error.what()) +
                                         "\nRun `railstrike --help` to list every option.\n"};
    }
    return Convert(app, raw);
}

}  // namespace railstrike
