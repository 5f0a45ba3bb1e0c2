// railstrike-services as a developer starts it: it says where it listens,
// serves the configuration, takes a batch, and prints what it served.

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/services/http_client.hpp"
#include "scratch_files.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing::HasSubstr;

// The server on a free port, its stdout read line by line.
class ServerProcess {
  public:
    // Forks a child whose stdout is the write end of a pipe and keeps the read end in out_. If the
    // pipe cannot be made, pid_ stays -1 and out_ null, so Line returns empty strings and the
    // destructor does nothing.
    explicit ServerProcess(const std::vector<std::string>& args) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipe_ends[1], STDOUT_FILENO);
            close(pipe_ends[0]);
            std::vector<char*> argv;
            std::string binary = RAILSTRIKE_SERVICES_BINARY;
            argv.push_back(binary.data());
            // execv takes pointers to mutable characters, hence the copies. They are all made
            // before the first pointer is taken, so no reallocation can leave one dangling.
            std::vector<std::string> copies = args;
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only when execv fails. _exit keeps the child from running the test program's
            // exit handlers or flushing its inherited buffers.
            _exit(127);
        }
        // With the parent's write end left open, reading would never reach end of file after the
        // server exits.
        close(pipe_ends[1]);
        out_ = fdopen(pipe_ends[0], "r");
    }
    ~ServerProcess() {
        // The check matters: kill with -1 would signal every process the user may signal. Waiting
        // afterwards reaps the child.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    // Blocks until a line arrives or the pipe closes; a line over 511 characters comes back in
    // pieces.
    std::string Line() {
        char buffer[512];
        return out_ && fgets(buffer, sizeof buffer, out_) ? std::string(buffer) : std::string();
    }

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

TEST(ServicesServerBinaryTest, ServesTheConfigurationTakesABatchAndSaysSo) {
    testing_support::TempFolder folder;
    testing_support::WriteFile(folder.Path(), "config.json", R"({"welcome_text": "hi"})");
    std::filesystem::path analytics = folder.Path() / "out" / "analytics.jsonl";
    // Port 0 lets the system pick a free port, so the address has to be read from the first line
    // printed.
    ServerProcess server({"--port", "0", "--config", (folder.Path() / "config.json").string(),
                          "--ads", (folder.Path() / "ads").string(), "--analytics",
                          analytics.string()});
    std::string listening = server.Line();
    ASSERT_THAT(listening, HasSubstr("listening on http://127.0.0.1:"));
    engine::ServiceAddress address;
    std::string url = listening.substr(listening.find("http://"));
    url.erase(url.find_last_not_of("\r\n") + 1);
    ASSERT_TRUE(engine::ParseServiceAddress(url, address)) << url;

    engine::HttpReply config = engine::HttpGet(address, "/config", {2.0, 4096});
    ASSERT_TRUE(config.ok) << config.error;
    EXPECT_EQ(config.body, R"({"welcome_text": "hi"})");
    EXPECT_THAT(server.Line(), HasSubstr("/config: served 22 bytes"));
    engine::HttpReply batch = engine::HttpPostJson(
        address, "/analytics", R"({"events": [{"event": "a"}, {"event": "b"}]})", {2.0, 4096});
    ASSERT_TRUE(batch.ok) << batch.error;
    EXPECT_THAT(server.Line(), HasSubstr("/analytics: received 2 events"));
    std::ifstream lines(analytics);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // The posted events had a space after the colon; they are stored compactly, one object to a
    // line.
    EXPECT_EQ(first, R"({"event":"a"})");
    EXPECT_EQ(second, R"({"event":"b"})");
}

}  // namespace
}  // namespace railstrike
