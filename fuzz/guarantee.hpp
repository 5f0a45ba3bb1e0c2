#pragma once
// A broken guarantee of a reader aborts, so that libFuzzer keeps the input that
// broke it as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/data/problem.hpp"

namespace engine::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "reader guarantee broken: %s\n", what.c_str());
    std::abort();
}

inline void Require(bool holds, const std::string& what) {
    if (!holds) Fail(what);
}

// Reads bytes with `parse(bytes, file, problems)` (ParseWav, ParsePng), requiring
// a result exactly when there is no error; the result, or nullptr.
template <class Parse>
auto ReadBytes(Parse parse, const uint8_t* data, std::size_t size, const std::string& file) {
    Problems problems;
    auto result = parse(std::span(data, size), file, problems);
    Require(!result == problems.HasErrors(), "a result and errors, or neither");
    return result;
}

}  // namespace engine::fuzz
