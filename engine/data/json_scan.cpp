/*
 * Steps over JSON text one lexical unit at a time without building values or reporting errors. The
 * skipping functions take the whole text and a position and return the position after the unit, or
 * the text's size when it runs out first. SkipSpace joins the comment functions with plain
 * whitespace.
 */
#include "engine/data/json_scan.hpp"

#include <algorithm>

namespace engine::json_scan {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes a number or a literal is made of; the parser ends either at the first
// other byte.
bool IsScalarByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '+' || c == '.';
}

}  // namespace

std::size_t SkipByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

bool IsCommentStart(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] == '/' && (text[at + 1] == '/' || text[at + 1] == '*');
}

std::size_t SkipComment(std::string_view text, std::size_t at) {
    if (text[at + 1] == '/') {
        // The byte that ends a line comment is part of it.
        std::size_t end = text.find_first_of(std::string_view("\n\r\0", 3), at + 2);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    std::size_t end = text.find("*/", at + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        if (IsSpace(text[at])) {
            ++at;
        } else if (IsCommentStart(text, at)) {
            at = SkipComment(text, at);
        } else {
            break;
        }
    }
    return std::min(at, text.size());
}

std::size_t SkipString(std::string_view text, std::size_t at, bool* closed) {
    if (closed) *closed = false;
    // The first ++at passes the opening quote. A backslash skips the byte after it, so an escaped
    // quote does not end the string.
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            if (closed) *closed = true;
            return at + 1;
        }
    }
    return text.size();
}

std::size_t SkipScalar(std::string_view text, std::size_t at) {
    while (at < text.size() && IsScalarByte(text[at]))
        ++at;
    return at;
}

}  // namespace engine::json_scan
