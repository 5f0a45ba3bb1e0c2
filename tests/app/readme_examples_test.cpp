// The README's example runs: each `railstrike ...` command of an indented code
// block that is followed by a `result:` line is run with the built executable,
// and the last line it prints must be the documented one. When a figure changes
// on purpose, the failure gives the command and both lines, ready to copy into
// the README.

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "binary_run.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

struct Example {
    int line = 0;         // of the command in the file, from 1
    std::string command;  // continuation lines joined with one space
    std::string result;   // the documented closing line

    friend bool operator==(const Example&, const Example&) = default;
};

void PrintTo(const Example& e, std::ostream* out) {
    *out << "{line " << e.line << ": " << e.command << " => " << e.result << "}";
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream stream{std::string(text)};
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::size_t Indent(const std::string& line) {
    std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string Trimmed(const std::string& line) {
    std::size_t last = line.find_last_not_of(' ');
    return last == std::string::npos ? "" : line.substr(Indent(line), last + 1 - Indent(line));
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A code block line is indented by four spaces or more (six inside a list item).
std::vector<Example> FindExamples(std::string_view markdown) {
    const std::vector<std::string> lines = Lines(markdown);
    std::vector<Example> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = Trimmed(lines[i]);
        if (Indent(lines[i]) < 4 || !StartsWith(text, "railstrike ")) continue;
        Example example{static_cast<int>(i) + 1, "", ""};
        while (!text.empty() && text.back() == '\\' && i + 1 < lines.size()) {
            text.pop_back();
            example.command += Trimmed(text) + " ";
            text = Trimmed(lines[++i]);
        }
        example.command += text;
        if (i + 1 < lines.size() && StartsWith(Trimmed(lines[i + 1]), "result:")) {
            example.result = Trimmed(lines[++i]);
            examples.push_back(example);
        }
    }
    return examples;
}

// The command's words after `railstrike`, with `--flag=value` split in two.
// Empty when the command uses shell syntax (quotes, variables, redirections):
// this test runs plain words only.
std::vector<std::string> Words(const std::string& command) {
    if (command.find_first_of("'\"`$\\;|&<>*?~(){}#") != std::string::npos) return {};
    std::istringstream stream(command);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        std::size_t equals = word.find('=');
        if (StartsWith(word, "--") && equals != std::string::npos) {
            words.push_back(word.substr(0, equals));
            words.push_back(word.substr(equals + 1));
        } else {
            words.push_back(word);
        }
    }
    if (words.empty() || words.front() != "railstrike") return {};
    words.erase(words.begin());
    return words;
}

// The examples run from the source root, so that `content/...` resolves, but
// must write nothing there: the files a documented command would write (the
// store, a report, a recording, a screenshot) are redirected to `scratch`,
// keeping their names, rather than the example being skipped. The source
// content folder is used unless the command names one.
std::vector<std::string> Sandboxed(std::vector<std::string> words,
                                   const std::filesystem::path& scratch) {
    bool data_dir = false;
    bool content = false;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& flag = words[i];
        if (flag == "--content") content = true;
        if (flag == "--data-dir") {
            data_dir = true;
            words[i + 1] = (scratch / "data").string();
        } else if (flag == "--report" || flag == "--record" || flag == "--screenshot") {
            words[i + 1] = (scratch / std::filesystem::path(words[i + 1]).filename()).string();
        }
    }
    if (!data_dir) words.insert(words.end(), {"--data-dir", (scratch / "data").string()});
    if (!content) words.insert(words.end(), {"--content", RAILSTRIKE_CONTENT});
    return words;
}

std::string LastLine(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    return lines.empty() ? "" : lines.back();
}

TEST(ReadmeExamples, FoundInIndentedBlocksWithContinuationsAndAResultLine) {
    const std::string markdown =
        "Run it:\n"
        "\n"
        "    railstrike --headless --demo\n"
        "    result: status=none frames=600\n"
        "\n"
        "- a list item:\n"
        "\n"
        "      railstrike --headless --scene a.json \\\n"
        "                 --frames 3  \n"
        "      result: status=win\n"
        "\n"
        "      railstrike --screenshot shot.png\n"  // no result line follows
        "\n"
        "  railstrike --frames 1\n"  // prose, not a code block
        "  result: x\n"
        "    build/release/app/railstrike --frames 2\n"
        "    result: y\n"
        "`railstrike --frames 4`\n"
        "    railstrike --frames 5 \\\n";  // continued past the end
    const std::vector<Example> expected = {
        {3, "railstrike --headless --demo", "result: status=none frames=600"},
        {8, "railstrike --headless --scene a.json --frames 3", "result: status=win"},
    };
    EXPECT_EQ(FindExamples(markdown), expected);
}

TEST(ReadmeExamples, RunsWriteOnlyIntoTheScratchFolder) {
    const std::filesystem::path scratch = "/scratch";
    const std::string content = RAILSTRIKE_CONTENT;
    struct Case {
        std::string command;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"railstrike --headless --level 2",
         {"--headless", "--level", "2", "--data-dir", "/scratch/data", "--content", content}},
        {"railstrike --report out/r.json --record=x.replay --screenshot shot.png --data-dir d "
         "--content c",
         {"--report", "/scratch/r.json", "--record", "/scratch/x.replay", "--screenshot",
          "/scratch/shot.png", "--data-dir", "/scratch/data", "--content", "c"}},
        {"railstrike --replay content/replays/a.replay",
         {"--replay", "content/replays/a.replay", "--data-dir", "/scratch/data", "--content",
          content}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Sandboxed(Words(c.command), scratch), c.words);
    }
    for (const char* shell : {"railstrike --report \"a b\"", "railstrike --frames $N",
                              "railstrike --headless > out.txt", "make play"})
        EXPECT_THAT(Words(shell), testing::IsEmpty()) << shell;
}

// Each documented command, run as written from the source root, closes with
// the documented line.
TEST(ReadmeExamples, EachDocumentedRunPrintsItsDocumentedResultLine) {
    const std::filesystem::path readme = std::filesystem::path(RAILSTRIKE_SOURCE_DIR) / "README.md";
    const std::vector<Example> examples = FindExamples(testing_support::ReadFile(readme));
    ASSERT_FALSE(examples.empty()) << readme << " has no `railstrike ...` command followed by "
                                   << "its `result:` line in an indented code block";
    for (const Example& example : examples) {
        std::vector<std::string> words = Words(example.command);
        if (words.empty()) {
            ADD_FAILURE() << "README.md:" << example.line
                          << ": not plain words after railstrike: " << example.command;
            continue;
        }
        testing_support::TempFolder scratch;
        testing_support::Finished run = testing_support::RunBinaryIn(
            RAILSTRIKE_SOURCE_DIR, scratch.Path(), Sandboxed(words, scratch.Path()));
        std::string printed = LastLine(run.out);
        if (printed != example.result)
            ADD_FAILURE() << "README.md:" << example.line
                          << ": the example's closing line is not the documented one\n"
                          << "  command: " << example.command << "\n"
                          << "  README:  " << example.result << "\n"
                          << "  printed: " << printed << "\n"
                          << "  (exit code " << run.exit_code << "; stderr: " << run.err << ")";
    }
}

}  // namespace
}  // namespace railstrike
