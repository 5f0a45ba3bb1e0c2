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

// `environment`: NAME=value words put before the command (empty: as inherited).
inline Finished RunBinary(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {}) {
    std::filesystem::path out = folder / "stdout.txt";
    std::filesystem::path err = folder / "stderr.txt";
    std::string command = "cd " + Quoted(folder.string()) + " && ";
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

}  // namespace testing_support
