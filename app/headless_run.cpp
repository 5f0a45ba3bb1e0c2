/*
 * Runs the game without a window, checks content folders, and turns a run's summary into text or
 * JSON. A run is driven through a Session: Start, then Frame until the wanted count or an early
 * end, then the optional picture, then Finish. The picture must come before Finish, which destroys
 * the world being drawn. Finish also calls back into ResultLine and ReportJson to print and save
 * the figures.
 */
#include "app/headless_run.hpp"

#include <memory>

#include "app/exit_codes.hpp"
#include "app/frame_capture.hpp"
#include "app/register_types.hpp"
#include "app/session.hpp"
#include "engine/data/validate.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_system.hpp"

namespace railstrike {

// The scene index, the advertisement counts and the bot's figures are left out here and appear
// only in the JSON report.
std::string ResultLine(const RunSummary& summary) {
    return "result: status=" + summary.status + " frames=" + std::to_string(summary.frames) +
           " objects=" + std::to_string(summary.objects) +
           " routines=" + std::to_string(summary.routines);
}

nlohmann::json ReportJson(const RunSummary& summary) {
    nlohmann::json report = {{"status", summary.status},
                             {"frames", summary.frames},
                             {"objects", summary.objects},
                             {"routines", summary.routines},
                             {"scene", summary.scene}};
    // An empty optional leaves the key out altogether, so a reader can tell "no services" from
    // counts of zero.
    if (const std::optional<engine::AdCounts>& ads = summary.ads)
        report["ads"] = {{"interstitial_requests", ads->interstitial_requests},
                         {"interstitial_shows", ads->interstitial_shows},
                         {"rewarded_shows", ads->rewarded_shows},
                         {"banner_shows", ads->banner_shows},
                         {"load_failures", ads->load_failures}};
    // Unlike the advertisement counts, these go in at the top level of the report, not in an
    // object of their own.
    if (const std::optional<AutoplayFigures>& bot = summary.autoplay) {
        report["shots_fired"] = bot->shots_fired;
        report["hits"] = bot->hits;
        report["head_shots"] = bot->head_shots;
        report["enemy_shots"] = bot->enemy_shots;
    }
    return report;
}

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    // A screenshot needs a GL context: made first, so that a machine without
    // one fails before the run rather than after it.
    if (options.screen) engine::Screen::SetSize(options.screen->first, options.screen->second);
    // Declared before the session, so it is destroyed after it.
    std::unique_ptr<FrameCapture> capture;
    if (options.screenshot) {
        capture = FrameCapture::Offscreen(err);
        if (!capture) return kExitFailure;
    }
    Session session(options, err);
    if (int code = session.Start(); code != kExitOk) return code;
    // With --screenshot, --at-frame sets the length of the run and --frames is ignored: --at-frame
    // 90 plays 90 frames even though --frames defaults to 600.
    int frames = options.screenshot ? options.at_frame : options.frames;
    // Frames of play: a replayed pause's frames come on top.
    while (session.FramesRun() < frames)
        if (!session.Frame()) break;
    // After a failed scene load no picture is written, and Finish returns the load error. A failed
    // write returns before Finish, so no result line, recording or report is produced.
    if (capture && !session.LoadFailed() &&
        !capture->Write(session.World(), engine::UiSystem::Of(session.World()).DrawData(),
                        *options.screenshot, out, err))
        return kExitFailure;
    return session.Finish(out);
}

int RunValidate(const Options& options, std::ostream& out) {
    RegisterAllTypes();
    engine::ValidationReport report = engine::ValidateContent(options.validate_folder);
    PrintProblems(report.problems, out);
    std::size_t errors = report.problems.ErrorCount();
    // Whatever is not an error counts as a warning: 12 problems with 3 errors give 9 warnings, and
    // warnings alone still exit with kExitOk.
    std::size_t warnings = report.problems.List().size() - errors;
    out << "railstrike validate: " << report.scenes << " scenes, " << report.templates
        << " templates, " << report.assets << " assets: " << errors << " errors, " << warnings
        << " warnings\n";
    return errors == 0 ? kExitOk : kExitFailure;
}

}  // namespace railstrike
