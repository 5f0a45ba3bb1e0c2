#pragma once
// RIFF WAVE files of integer PCM (8 or 16 bits, mono or stereo). Everything is
// checked against the bytes actually present: a malformed file is reported with
// what is wrong and at which byte, never read past its end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/data/problem.hpp"

namespace engine {

inline constexpr std::size_t kMaxWavBytes = std::size_t{64} << 20;

// nullptr after reporting against `file` (the name shown to the user).
std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& file,
                                    Problems& problems);
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, const std::string& file,
                                   Problems& problems);

}  // namespace engine
