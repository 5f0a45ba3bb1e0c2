#pragma once
// <coroutine>, or where the standard library has only the Coroutines TS header
// (emscripten's libc++ of clang 14), its names brought into std so that the
// routines are written once against the standard ones.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
