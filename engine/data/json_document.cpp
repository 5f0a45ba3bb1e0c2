#include "engine/data/json_document.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// Where a // comment starting at `at` ends: the parser ends it at a line feed, a
// carriage return or a NUL byte, so our scanners must too, or they would read
// the rest of that line (and the nesting and keys in it) differently.
std::size_t LineCommentEnd(const std::string& text, std::size_t at) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r' && text[at] != '\0')
        ++at;
    return at;
}

// The parser skips a UTF-8 byte-order mark at the start.
std::size_t SkipByteOrderMark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

// Walks text that nlohmann has already accepted, recording where every value
// starts and finding what the parser lets pass silently: duplicate keys.
class Locator {
  public:
    Locator(const std::string& text, std::unordered_map<std::string, std::size_t>& offsets)
        : text_(text), offsets_(offsets) {}

    // Returns the byte offset of the first duplicate key, and its pointer, if any.
    std::optional<std::pair<std::size_t, std::string>> Run() {
        at_ = SkipByteOrderMark(text_);
        SkipSpace();
        Value("");
        return duplicate_;
    }

  private:
    void Value(const std::string& pointer) {
        SkipSpace();
        if (at_ >= text_.size()) return;
        offsets_.emplace(pointer, at_);
        char c = text_[at_];
        if (c == '{') {
            Object(pointer);
        } else if (c == '[') {
            Array(pointer);
        } else if (c == '"') {
            String();
        } else {
            while (at_ < text_.size() && !IsDelimiter(text_[at_]))
                ++at_;
        }
    }

    void Object(const std::string& pointer) {
        ++at_;
        std::set<std::string> keys;
        while (true) {
            SkipSpace();
            if (at_ >= text_.size() || text_[at_] == '}') break;
            std::size_t key_at = at_;
            std::string key = String();
            std::string child = PointerAppend(pointer, key);
            if (!keys.insert(key).second && !duplicate_) duplicate_ = {{key_at, child}};
            SkipSpace();
            ++at_;  // ':'
            Value(child);
            SkipSpace();
            if (at_ < text_.size() && text_[at_] == ',') ++at_;
        }
        ++at_;
    }

    void Array(const std::string& pointer) {
        ++at_;
        for (std::size_t index = 0;; ++index) {
            SkipSpace();
            if (at_ >= text_.size() || text_[at_] == ']') break;
            Value(PointerAppend(pointer, index));
            SkipSpace();
            if (at_ < text_.size() && text_[at_] == ',') ++at_;
        }
        ++at_;
    }

    std::string String() {
        std::string raw;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\' && at_ + 1 < text_.size()) raw += text_[at_++];
            raw += text_[at_++];
        }
        ++at_;
        if (raw.find('\\') == std::string::npos) return raw;
        // Decode escapes the way the parser did, so pointers match its keys.
        try {
            return Json::parse("\"" + raw + "\"").get<std::string>();
        } catch (const Json::exception&) {
            return raw;
        }
    }

    void SkipSpace() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
                at_ = LineCommentEnd(text_, at_);
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
                std::size_t end = text_.find("*/", at_ + 2);
                at_ = end == std::string::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    static bool IsDelimiter(char c) {
        return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\t' ||
               c == '\r' || c == '/';
    }

    const std::string& text_;
    std::unordered_map<std::string, std::size_t>& offsets_;
    std::size_t at_ = 0;
    std::optional<std::pair<std::size_t, std::string>> duplicate_;
};

// The deepest nesting of objects and arrays, and where it first passes `limit`.
std::optional<std::size_t> FindTooDeep(const std::string& text, int limit) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = LineCommentEnd(text, i);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}

// "[json.exception.out_of_range.406] number overflow ..." without the bracket.
std::string WithoutExceptionName(const std::string& what) {
    std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at
// line 3, column 5: "; we print our own location, so keep only what follows.
std::string ParserMessage(const std::string& what) {
    std::size_t colon = what.find(": ");
    std::string message = colon == std::string::npos ? what : what.substr(colon + 2);
    return "not valid JSON: " + message;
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
        problems.Error(file, "",
                       "the file is " + std::to_string(text.size()) +
                           " bytes; content files may "
                           "be at most " +
                           std::to_string(limits.max_bytes) + " bytes");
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
        std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
        auto [line, column] = LineAndColumn(text, at);
        problems.Add({file, "", ParserMessage(error.what()), Severity::Error, line, column});
        return std::nullopt;
    } catch (const Json::exception& error) {
        // Not a syntax error but a value the parser cannot hold (a number past
        // the range of a double); it says which, not where.
        problems.Error(file, "", "not valid JSON: " + WithoutExceptionName(error.what()));
        return std::nullopt;
    }
    document.file_ = std::move(file);
    document.text_ = std::move(text);
    document.line_starts_.push_back(0);
    for (std::size_t i = 0; i < document.text_.size(); ++i)
        if (document.text_[i] == '\n') document.line_starts_.push_back(i + 1);
    if (auto duplicate = Locator(document.text_, document.offsets_).Run()) {
        auto [line, column] = LineAndColumn(document.text_, duplicate->first);
        problems.Add({document.file_, duplicate->second,
                      "this key appears more than once in its object; keep one", Severity::Error,
                      line, column});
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
        problems.Error(file, "",
                       "the file is " + std::to_string(size) +
                           " bytes; content files may be at "
                           "most " +
                           std::to_string(limits.max_bytes) + " bytes");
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
