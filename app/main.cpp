// railstrike: parse the command line, then run.

#include <iostream>
#include <variant>

#include "app/headless_run.hpp"
#include "app/interface_hooks.hpp"
#include "app/options.hpp"
#include "app/type_reference.hpp"
#include "app/window_run.hpp"

int main(int argc, char** argv) {
    auto parsed = railstrike::ParseOptions(argc, argv);
    // Help goes to stdout so that it can be piped; a rejected command line goes to stderr.
    if (const auto* stop = std::get_if<railstrike::ParseExit>(&parsed)) {
        (stop->code == 0 ? std::cout : std::cerr) << stop->message << std::flush;
        return stop->code;
    }
    const auto& options = std::get<railstrike::Options>(parsed);
    // Both subcommands are handled before the headless test. Convert returns early for them and
    // leaves headless false, so testing that first would send them to RunWindowed.
    if (options.command == railstrike::Command::Validate)
        return railstrike::RunValidate(options, std::cout);
    if (options.command == railstrike::Command::Types)
        return railstrike::RunTypes(options, std::cout, std::cerr);
    if (!options.headless)
        return railstrike::RunWindowed(options, std::cout, std::cerr, railstrike::InterfaceHooks());
    return railstrike::RunHeadless(options, std::cout, std::cerr);
}
