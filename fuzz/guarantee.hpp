#pragma once
// A broken guarantee of a reader aborts, so that libFuzzer keeps the input that
// broke it as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "reader guarantee broken: %s\n", what.c_str());
    std::abort();
}

inline void Require(bool holds, const std::string& what) {
    if (!holds) Fail(what);
}

}  // namespace engine::fuzz
