#pragma once

#include <string>
#include <string_view>

namespace engine {

// Code points of `text`. Each ill-formed sequence (a stray continuation byte, a
// truncated, overlong or surrogate encoding, a value past U+10FFFF) becomes one
// U+FFFD per maximal bad subpart, so nothing the text held goes missing unseen.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out`, replacing what it held and keeping its storage.
void DecodeUtf8(std::string_view text, std::u32string& out);

}  // namespace engine
