#pragma once
// Two C++20 library pieces that emscripten's libc++ (clang 14) lacks:
// std::bit_cast and floating-point std::from_chars. Elsewhere these are the
// standard ones.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<bit>)
#include <bit>
#endif

namespace engine {

template <class To, class From>
To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

// std::from_chars for integers and floating point (decimal, no leading '+' or
// blanks, as the standard one): the whole of [first, last) need not be a number.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
#if defined(__EMSCRIPTEN__)
        // strtod also reads leading blanks, '+', hex and "inf"/"nan" words the
        // standard one reads too; refuse what it would not.
        if (first == last || *first == ' ' || *first == '\t' || *first == '+' || *first == '\n')
            return {first, std::errc::invalid_argument};
        std::string text(first, last);
        // "0x..." is a zero followed by other text for the standard one.
        std::size_t sign = text[0] == '-' ? 1 : 0;
        if (text.size() > sign + 1 && text[sign] == '0' &&
            (text[sign + 1] == 'x' || text[sign + 1] == 'X')) {
            value = sign ? -T{0} : T{0};
            return {first + sign + 1, std::errc{}};
        }
        char* end = nullptr;
        errno = 0;
        double parsed = std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - text.c_str());
        if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
        value = static_cast<T>(parsed);
        return {stop, std::errc{}};
#else
        return std::from_chars(first, last, value);
#endif
    } else {
        return std::from_chars(first, last, value);
    }
}

// The shortest text that reads back as `value` (std::to_chars without a format).
inline std::to_chars_result ToChars(char* first, char* last, float value) {
#if defined(__EMSCRIPTEN__)
    char text[32];
    int length = 0;
    for (int precision = 1; precision <= 9; ++precision) {
        length = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    // The standard one writes whole numbers in full where that is no longer.
    if (std::strchr(text, 'e') && value == static_cast<float>(static_cast<long long>(value)) &&
        std::abs(value) < 1e9f) {
        char whole[32];
        int whole_length =
            std::snprintf(whole, sizeof whole, "%lld", static_cast<long long>(value));
        if (whole_length <= length) {
            std::memcpy(text, whole, static_cast<std::size_t>(whole_length) + 1);
            length = whole_length;
        }
    }
    if (length < 0 || last - first < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc{}};
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace engine
