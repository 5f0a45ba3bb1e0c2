#pragma once
// Runs the built railstrike executable as a user would, in a folder of its
// own, and collects its exit code, stdout and stderr.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct Finished {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs in `working_folder`; stdout and stderr are caught in files of
// `output_folder`, so the working folder can be one the test must not write to.
// `environment`: NAME=value words put before the command (empty: as inherited).
// `kill_after_seconds` > 0 kills a run that takes longer (exit code 137), so that
// a test of a hang fails instead of hanging.
inline Finished RunBinaryIn(const std::filesystem::path& working_folder,
                            const std::filesystem::path& output_folder,
                            const std::vector<std::string>& args,
                            const std::vector<std::string>& environment = {},
                            int kill_after_seconds = 0) {
    std::filesystem::path out = output_folder / "stdout.txt";
    std::filesystem::path err = output_folder / "stderr.txt";
    std::string command = "cd " + Quoted(working_folder.string()) + " && ";
    if (kill_after_seconds > 0)
        command += "timeout -s KILL " + std::to_string(kill_after_seconds) + " ";
    if (!environment.empty()) command += "env";
    for (const std::string& setting : environment)
        command += " " + Quoted(setting);
    command += " " + Quoted(RAILSTRIKE_BINARY);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
    int status = std::system(command.c_str());
    Finished finished;
    if (status != -1 && WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
    finished.out = ReadFile(out);
    finished.err = ReadFile(err);
    return finished;
}

// Runs in `folder`, which also catches stdout and stderr.
inline Finished RunBinary(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {}) {
    return RunBinaryIn(folder, folder, args, environment);
}

}  // namespace testing_support
