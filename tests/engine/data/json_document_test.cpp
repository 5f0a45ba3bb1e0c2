// The parsed document and its position scanner read a file's bytes alike:
// comments, NUL bytes and binary data give one located problem at once, and
// pointers locate where the parser found their values.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/data/json_document.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;

using namespace std::string_literals;  // "..."s keeps the NUL bytes inside the literals

std::vector<std::string> ParseProblems(const std::string& text) {
    Problems problems;
    auto document = JsonDocument::Parse("t.json", text, problems);
    EXPECT_EQ(document.has_value(), !problems.HasErrors());
    return problems.Formatted();
}

// A scanner that stops advancing loops for ever while it allocates, so each
// text is first parsed in a child process that an alarm ends after two
// seconds; only a text whose parse ended there is parsed in the test itself.
::testing::AssertionResult ParseEnds(const std::string& text) {
    pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
    if (child == 0) {
        alarm(2);
        Problems problems;
        JsonDocument::Parse("t.json", text, problems);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure()
               << "the parse did not end within two seconds (or crashed)";
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* name;
    std::string text;
    const char* expected;  // the one problem, formatted
};

TEST(JsonDocument, NulBytesAreOneLocatedProblemWhereverTheParserMeetsThem) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "each parse runs in a child process (fork), which WebAssembly has not";
#endif
    const Case cases[] = {
        // The two reproducers of the hang: a line comment ended by a NUL, then a
        // string with a slash, in a list.
        {"a list's comment", "[//\0\"/\"]"s,
         "t.json:1:4: a NUL byte ends this // comment; a content file is text and holds no "
         "NUL byte"},
        {"a key list's comment",
         "{\"format\": 1,\n \"GunSound\": [// a comment\0\"sounds/a.json\"]}"s,
         "t.json:2:27: a NUL byte ends this // comment; a content file is text and holds no "
         "NUL byte"},
        {"an object's comment", "{// x\0\"a\": 1}"s,
         "t.json:1:6: a NUL byte ends this // comment; a content file is text and holds no "
         "NUL byte"},
        {"after the root, with more after it", "{\"a\": 1}\0{\"b\": 2}"s,
         "t.json:1:9: a NUL byte ends the JSON text here, and the 8 bytes after it would be "
         "ignored; a content file is text and holds no NUL byte"},
        {"as the last byte", "{\"a\": 1}\n\0"s,
         "t.json:2:1: a NUL byte ends the JSON text here; a content file is text and holds no "
         "NUL byte"},
        {"after a comment after the root", "{\"a\": 1} // end\0"s,
         "t.json:1:16: a NUL byte ends this // comment; a content file is text and holds no "
         "NUL byte"},
        {"inside a block comment", "{\"a\": /* \0 */ 1}"s,
         "t.json:1:10: not valid JSON: syntax error while parsing value - invalid comment; "
         "missing closing '*/'; last read: '\"a\": /* <U+0000>'"},
        {"inside a string", "{\"a\": \"x\0y\"}"s,
         "t.json:1:9: not valid JSON: syntax error while parsing value - invalid string: "
         "control character U+0000 (NUL) must be escaped to \\u0000; last read: '\"x<U+0000>'"},
        {"where a value belongs", "{\"a\": \0}"s,
         "t.json:1:7: not valid JSON: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!ParseEnds(c.text)) {
            ADD_FAILURE() << "the parse did not end within two seconds (or crashed)";
            continue;
        }
        EXPECT_THAT(ParseProblems(c.text), ElementsAre(c.expected));
    }
}

TEST(JsonDocument, CommentsEndWhereTheParserEndsThem) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "each parse runs in a child process (fork), which WebAssembly has not";
#endif
    // Each text holds "b" once as the parser reads it; a scanner that read a
    // comment's end differently would find a second "b" or misplace the first.
    const std::pair<std::string, std::pair<int, int>> cases[] = {
        {"{\"a\": 1, // \"b\": 0,\n\"b\": 2}", {2, 6}},
        {"{\"a\": 1, // \"b\": 0,\r\"b\": 2}", {1, 26}},
        {"{\"a\": 1, /* \"b\": 0, // */ \"b\": 2}", {1, 32}},
        {"{\"a\": 1, /*/ \"b\": 0 */ \"b\": 2}", {1, 29}},
        {"{\"a\": [1//x\n,2], \"b\": 2}", {2, 11}},
        {"{\"a\": \"// not a comment\", \"b\": 2}", {1, 32}},
        {"{\"a\": \"\\\" //\", \"b\": 2}", {1, 21}},
        {"\xEF\xBB\xBF//\n{\"b\": 2}", {2, 7}},
    };
    for (const auto& [text, at] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ParseEnds(text));
        Problems problems;
        auto document = JsonDocument::Parse("t.json", text, problems);
        ASSERT_TRUE(document.has_value()) << problems.Formatted().front();
        EXPECT_EQ(document->Root()["b"], 2);
        EXPECT_EQ(document->Locate("/b"), at);
    }
}

TEST(JsonDocument, ADuplicateKeyAfterACommentIsFoundWhereItIs) {
    EXPECT_THAT(ParseProblems("{\"a\": 1, /* x */ \"a\": 2}"),
                ElementsAre("t.json:1:18: /a: this key appears more than once in its object; "
                            "keep one"));
}

TEST(JsonDocument, BinaryDataIsNamedSoAndNeverEchoed) {
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01"s;
    const std::string wav = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0"s;
    EXPECT_THAT(ParseProblems(png), ElementsAre("t.json:1:1: binary data, not a JSON text"));
    EXPECT_THAT(ParseProblems(wav), ElementsAre("t.json:1:1: binary data, not a JSON text"));
    // A text file with one bad byte keeps the parser's message, the byte shown as \xNN.
    EXPECT_THAT(ParseProblems("{\"a\": \"caf\xC3\xA9\xFF\"}"),
                ElementsAre("t.json:1:13: not valid JSON: syntax error while parsing value - "
                            "invalid string: ill-formed UTF-8 byte; last read: "
                            "'\"caf\xC3\xA9\\xFF'"));
}

TEST(JsonDocument, NestingIsMeasuredAsTheParserReadsComments) {
    JsonLimits limits;
    limits.max_depth = 2;
    Problems problems;
    // Brackets inside comments and strings do not nest; a comment ended by a
    // carriage return lets the next line's brackets count.
    EXPECT_TRUE(
        JsonDocument::Parse("t.json", "[[1], // [[[\n\"[[[\", /* [[ */ [2]]", problems, limits));
    EXPECT_FALSE(JsonDocument::Parse("t.json", "[ // x\r[[3]]]", problems, limits));
    EXPECT_THAT(problems.Formatted(),
                ElementsAre("t.json:1:9: objects and lists nest deeper than 2 levels"));
}

}  // namespace
}  // namespace engine
