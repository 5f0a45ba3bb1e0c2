#pragma once
// Text from data (keys, paths, values, a parser's echo of the bytes it read) made
// safe to print: it may hold binary that must not reach a terminal raw.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Bytes in the UTF-8 sequence that starts at `at`, or 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t at);
// A control byte other than tab, line breaks and form feeds.
bool IsControlByte(char c);
// `text` as a message may show it: valid UTF-8 kept, every other byte and every
// control byte but tab and line breaks written as \xNN.
std::string Printable(std::string_view text);

}  // namespace engine
