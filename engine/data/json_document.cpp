#include "engine/data/json_document.hpp"

#include "engine/data/json_scan.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// What the position scanner found besides the offsets: the first duplicate key,
// or the place where it lost its way; and where the parser's input ended (the
// end of the text, or a NUL byte after the root value).
struct ScanResult {
    enum class Kind { Ok, DuplicateKey, Lost };
    Kind kind = Kind::Ok;
    std::size_t at = 0;
    std::string pointer;
    std::size_t end = 0;
};

// Walks text that nlohmann has already accepted, recording where every value
// starts and finding what the parser lets pass silently: duplicate keys and
// bytes after a NUL that ends the text. It steps only with json_scan, which
// takes the text as the parser does; every loop must advance at each turn, and
// one that cannot stops the scan as Lost instead of trying again.
class Locator {
  public:
    Locator(const std::string& text, std::unordered_map<std::string, std::size_t>& offsets)
        : text_(text), offsets_(offsets) {}

    ScanResult Run() {
        at_ = json_scan::SkipByteOrderMark(text_);
        if (!Value("")) return Lost();
        at_ = json_scan::SkipSpace(text_, at_);
        // Anything but the end here is a NUL, which the parser took as the end of its input.
        if (at_ < text_.size() && text_[at_] != '\0') return Lost();
        result_.end = at_;
        return result_;
    }

  private:
    bool Value(const std::string& pointer) {
        at_ = json_scan::SkipSpace(text_, at_);
        if (at_ >= text_.size()) return false;
        offsets_.emplace(pointer, at_);
        switch (text_[at_]) {
            case '{':
                return Object(pointer);
            case '[':
                return Array(pointer);
            case '"':
                at_ = json_scan::SkipString(text_, at_);
                return true;
            default: {
                std::size_t end = json_scan::SkipScalar(text_, at_);
                if (end == at_) return false;
                at_ = end;
                return true;
            }
        }
    }

    bool Object(const std::string& pointer) {
        ++at_;
        std::set<std::string> keys;
        if (Closes('}')) return true;
        while (true) {
            at_ = json_scan::SkipSpace(text_, at_);
            if (at_ >= text_.size() || text_[at_] != '"') return false;
            std::size_t key_at = at_;
            std::optional<std::string> key = String();
            if (!key) return false;
            std::string child = PointerAppend(pointer, *key);
            if (!keys.insert(*key).second && result_.kind == ScanResult::Kind::Ok)
                result_ = {ScanResult::Kind::DuplicateKey, key_at, child, 0};
            if (!Consume(':') || !Value(child)) return false;
            if (Closes('}')) return true;
            if (!Consume(',')) return false;
        }
    }

    bool Array(const std::string& pointer) {
        ++at_;
        if (Closes(']')) return true;
        for (std::size_t index = 0;; ++index) {
            if (!Value(PointerAppend(pointer, index))) return false;
            if (Closes(']')) return true;
            if (!Consume(',')) return false;
        }
    }

    // Steps past `c` after any space; false when something else is there.
    bool Consume(char c) {
        at_ = json_scan::SkipSpace(text_, at_);
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    bool Closes(char c) {
        std::size_t before = at_;
        if (Consume(c)) return true;
        at_ = before;
        return false;
    }

    // The key at `at_`, decoded; nullopt when it is never closed.
    std::optional<std::string> String() {
        std::size_t start = at_;
        bool closed = false;
        at_ = json_scan::SkipString(text_, at_, &closed);
        if (!closed) return std::nullopt;
        std::string raw = text_.substr(start + 1, at_ - start - 2);
        if (raw.find('\\') == std::string::npos) return raw;
        // Decode escapes the way the parser did, so pointers match its keys.
        try {
            return Json::parse("\"" + raw + "\"").get<std::string>();
        } catch (const Json::exception&) {
            return raw;
        }
    }

    ScanResult Lost() const { return {ScanResult::Kind::Lost, std::min(at_, text_.size()), "", 0}; }

    const std::string& text_;
    std::unordered_map<std::string, std::size_t>& offsets_;
    std::size_t at_ = 0;
    ScanResult result_;
};

// Where the nesting of objects and arrays first passes `limit`, if it does.
// Runs before the parser, on any bytes: each turn steps past at least one.
std::optional<std::size_t> FindTooDeep(const std::string& text, int limit) {
    int depth = 0;
    std::size_t at = json_scan::SkipByteOrderMark(text);
    while (at < text.size()) {
        char c = text[at];
        if (c == '"') {
            at = json_scan::SkipString(text, at);
            continue;
        }
        if (json_scan::IsCommentStart(text, at)) {
            at = json_scan::SkipComment(text, at);
            continue;
        }
        if (c == '{' || c == '[') {
            if (++depth > limit) return at;
        } else if (c == '}' || c == ']') {
            --depth;
        }
        ++at;
    }
    return std::nullopt;
}

// "[json.exception.out_of_range.406] number overflow ..." without the bracket.
std::string WithoutExceptionName(const std::string& what) {
    std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The length of the UTF-8 sequence at `at`, or 0 when none starts there (a
// stray continuation byte, a bad lead byte, a sequence cut short).
// A text file may hold a stray byte that is not UTF-8, but no control byte
// besides line breaks and tabs, and it does not start with a byte that begins
// no UTF-8 sequence; either says it is something else (a picture or a sound
// named where a JSON file belongs). NUL bytes do not count: a text file with
// one gets the parser's own, more precise message.
bool LooksBinary(std::string_view text) {
    constexpr std::size_t kProbeBytes = 512;
    if (!text.empty() && Utf8Length(text, 0) == 0) return true;
    std::string_view probe = text.substr(0, kProbeBytes);
    return std::any_of(probe.begin(), probe.end(),
                       [](char c) { return c != '\0' && IsControlByte(c); });
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at
// line 3, column 5: "; we print our own location, so keep only what follows.
std::string ParserMessage(const std::string& what) {
    std::size_t colon = what.find(": ");
    std::string message = colon == std::string::npos ? what : what.substr(colon + 2);
    return "not valid JSON: " + Printable(message);
}

std::string TooLarge(std::uintmax_t size, std::size_t limit) {
    return "the file is " + std::to_string(size) + " bytes; content files may be at most " +
           std::to_string(limit) + " bytes";
}

// The problem the position scanner's finding is, if any.
std::optional<Problem> ScanProblem(const ScanResult& scan, const std::string& file,
                                   const std::string& text) {
    if (scan.kind == ScanResult::Kind::Ok) return std::nullopt;
    auto [line, column] = LineAndColumn(text, scan.at);
    if (scan.kind == ScanResult::Kind::DuplicateKey)
        return Problem{file,
                       scan.pointer,
                       "this key appears more than once in its object; keep one",
                       Severity::Error,
                       line,
                       column};
    return Problem{file,
                   "",
                   "the file parses, but its values cannot be located past this point; "
                   "please report this file",
                   Severity::Error,
                   line,
                   column};
}

// Content files are text and hold no NUL byte. The parser takes one as the end
// of a // comment or, after the root value, as the end of the text (ignoring
// all that follows), so the first is reported where it is.
std::optional<Problem> NulProblem(const ScanResult& scan, const std::string& file,
                                  const std::string& text) {
    std::size_t nul = text.find('\0');
    if (nul == std::string::npos) return std::nullopt;
    auto [line, column] = LineAndColumn(text, nul);
    std::string where = "a NUL byte ends this // comment";
    if (nul == scan.end) {
        std::size_t after = text.size() - nul - 1;
        where = "a NUL byte ends the JSON text here" +
                (after ? ", and the " + std::to_string(after) + " bytes after it would be ignored"
                       : std::string());
    }
    return Problem{
        file, "",    where + "; a content file is text and holds no NUL byte", Severity::Error,
        line, column};
}

}  // namespace

std::string PointerAppend(const std::string& pointer, const std::string& key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~') {
            escaped += "~0";
        } else if (c == '/') {
            escaped += "~1";
        } else {
            escaped += c;
        }
    }
    return pointer + "/" + escaped;
}

std::string PointerAppend(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::pair<int, int> LineAndColumn(const std::string& text, std::size_t offset) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

std::optional<JsonDocument> JsonDocument::Parse(std::string file, std::string text,
                                                Problems& problems, const JsonLimits& limits) {
    if (text.size() > limits.max_bytes) {
        problems.Error(file, "", TooLarge(text.size(), limits.max_bytes));
        return std::nullopt;
    }
    if (auto deep = FindTooDeep(text, limits.max_depth)) {
        auto [line, column] = LineAndColumn(text, *deep);
        problems.Add(
            {file, "",
             "objects and lists nest deeper than " + std::to_string(limits.max_depth) + " levels",
             Severity::Error, line, column});
        return std::nullopt;
    }
    JsonDocument document;
    try {
        document.root_ = Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& error) {
        if (LooksBinary(text)) {
            problems.Add({file, "", "binary data, not a JSON text", Severity::Error, 1, 1});
            return std::nullopt;
        }
        std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
        auto [line, column] = LineAndColumn(text, at);
        problems.Add({file, "", ParserMessage(error.what()), Severity::Error, line, column});
        return std::nullopt;
    } catch (const Json::exception& error) {
        // Not a syntax error but a value the parser cannot hold (a number past
        // the range of a double); it says which, not where.
        problems.Error(file, "",
                       "not valid JSON: " + Printable(WithoutExceptionName(error.what())));
        return std::nullopt;
    }
    document.file_ = std::move(file);
    document.text_ = std::move(text);
    document.line_starts_.push_back(0);
    for (std::size_t i = 0; i < document.text_.size(); ++i)
        if (document.text_[i] == '\n') document.line_starts_.push_back(i + 1);
    ScanResult scan = Locator(document.text_, document.offsets_).Run();
    std::optional<Problem> problem = ScanProblem(scan, document.file_, document.text_);
    if (!problem) problem = NulProblem(scan, document.file_, document.text_);
    if (problem) {
        problems.Add(std::move(*problem));
        return std::nullopt;
    }
    return document;
}

std::optional<JsonDocument> JsonDocument::Load(const std::filesystem::path& path, std::string file,
                                               Problems& problems, const JsonLimits& limits) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error) {
        problems.Error(file, "", "cannot read the file: " + error.message());
        return std::nullopt;
    }
    if (size > limits.max_bytes) {
        problems.Error(file, "", TooLarge(size, limits.max_bytes));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.Error(file, "", "cannot open the file");
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return Parse(std::move(file), buffer.str(), problems, limits);
}

std::pair<int, int> JsonDocument::Locate(const std::string& pointer) const {
    std::string probe = pointer;
    while (true) {
        auto found = offsets_.find(probe);
        if (found != offsets_.end()) return LineAndColumnOf(found->second);
        if (probe.empty()) return {0, 0};
        std::size_t slash = probe.rfind('/');
        probe = slash == std::string::npos ? std::string() : probe.substr(0, slash);
    }
}

// From the line starts found once at parse: a file with many problems is located
// in n log n, not n squared.
std::pair<int, int> JsonDocument::LineAndColumnOf(std::size_t offset) const {
    auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
    return {static_cast<int>(line), static_cast<int>(offset - line_starts_[line - 1] + 1)};
}

void JsonDocument::LocateProblems(Problems& problems) const {
    for (Problem& problem : problems.List()) {
        if (problem.file != file_ || problem.line > 0) continue;
        auto [line, column] = Locate(problem.pointer);
        problem.line = line;
        problem.column = column;
    }
}

}  // namespace engine
