#pragma once
// A run without a window: load the scene, run a number of frames on the
// deterministic clock, then summarise.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "app/autoplay.hpp"
#include "app/options.hpp"
#include "engine/services/ad_network.hpp"

namespace railstrike {

struct RunSummary {
    std::string status = "none";              // no game status exists yet
    uint64_t frames = 0;                      // frames actually run
    std::size_t objects = 0;                  // in the active scene at the end
    std::size_t routines = 0;                 // live timed routines at the end
    std::optional<AutoplayFigures> autoplay;  // with --autoplay
    int scene = -1;                           // build index of the active scene; -1: none
    std::optional<engine::AdCounts> ads;      // advertisements asked for and shown
};

// "result: status=none frames=120 objects=11 routines=3" (no newline).
std::string ResultLine(const RunSummary& summary);
// The same fields as a JSON object, with the autoplay figures when there are any.
nlohmann::json ReportJson(const RunSummary& summary);

// Runs as `options` say. Writes exactly one result line to `out` on success;
// errors go to `err`. Returns the process exit code (see exit_codes.hpp).
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err);

// Checks the content folder. Prints to `out` every problem as file:line:column:
// pointer: message, then one summary line with the counts, so that a pipe or an
// editor reading the output sees the problems and their total in one stream.
// Non-zero exit when any problem is an error.
int RunValidate(const Options& options, std::ostream& out);

}  // namespace railstrike
