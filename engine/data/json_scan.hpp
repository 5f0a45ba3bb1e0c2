#pragma once
// Lexical steps over a content file's text, taken exactly as the JSON parser
// (comments allowed) takes them. The position scanner of JsonDocument and its
// nesting check both walk the text with these, so that neither can read a byte
// as something other than the parser read it.
//
// What the parser does, and these therefore do:
//   - whitespace is space, tab, line feed and carriage return, nothing else;
//   - a // comment ends after the first line feed, carriage return or NUL byte,
//     which belongs to the comment (a NUL there is consumed, not an end);
//   - a /* comment ends after the first */; a NUL or the end of the text inside
//     one is a syntax error;
//   - outside comments and strings a NUL byte ends the text, as the end of input.
//
// SkipComment and SkipString always return a position past `at`; SkipSpace and
// SkipScalar may return `at` itself, and a loop stepping with them must treat
// that as "nothing here", never as a step taken.

#include <cstddef>
#include <string_view>

namespace engine::json_scan {

// 3 after a UTF-8 byte-order mark at the start, else 0.
std::size_t SkipByteOrderMark(std::string_view text);

// True when a comment starts at `at` ("//" or "/*").
bool IsCommentStart(std::string_view text, std::size_t at);

// Past the comment that starts at `at` (IsCommentStart must hold); the end of
// the text for a block comment that is never closed.
std::size_t SkipComment(std::string_view text, std::size_t at);

// Past whitespace and comments from `at`: the position of the next token, or
// the end of the text. Returns `at` itself when a token starts there.
std::size_t SkipSpace(std::string_view text, std::size_t at);

// Past the string whose opening quote is at `at`, escapes included; the end of
// the text when it is never closed (`closed`, when given, says which).
std::size_t SkipString(std::string_view text, std::size_t at, bool* closed = nullptr);

// Past the number or literal (true, false, null) that starts at `at`: the bytes
// the parser can take into one. `at` itself when none can start there.
std::size_t SkipScalar(std::string_view text, std::size_t at);

}  // namespace engine::json_scan
