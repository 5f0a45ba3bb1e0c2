#pragma once
// What a PNG file must be before its bytes reach the decoder. The decoder
// trusts the lengths a file declares: a chunk that claims a gigabyte, or
// compressed data that inflates far past the picture, would have it allocate
// that much. These checks bound what decoding can take to the picture itself.

#include <cstdint>
#include <span>
#include <string>

#include "engine/data/problem.hpp"

namespace engine {

// The signature, an IHDR header first with sides of 1..kMaxSpriteSide, a known
// bit depth, colour type and interlace method; every chunk inside the file; and
// the image data inflating to exactly what a picture of that header holds.
// False after reporting against `file`, with the byte where the fault is.
bool CheckPng(std::span<const uint8_t> bytes, const std::string& file, Problems& problems);

}  // namespace engine
