/*
 * Turns arbitrary bytes into printable text by walking them one UTF-8 sequence at a time, copying
 * those that pass and escaping the rest bytewise.
 */
#include "engine/core/printable.hpp"

#include <cstdio>

namespace engine {

std::size_t Utf8Length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong ones, and
    // leads above 0xF4 pass U+10FFFF.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Checked before the loop, which would otherwise read past a sequence cut short.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = at + 1; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' &&
           c != '\f' && c != '\v';
}

// The parser echoes the bytes it read ("last read: '\x89PNG'"), and paths come
// from data: neither may send raw binary to a terminal.
std::string Printable(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = Utf8Length(text, at);
        if (length > 0 && !IsControlByte(text[at])) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
        shown += escaped;
        // One byte only, so the next is judged afresh: 0xC3 followed by 'A' gives \xC3A.
        ++at;
    }
    return shown;
}

}  // namespace engine
