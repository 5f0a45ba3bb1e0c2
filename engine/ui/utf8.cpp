/*
 * Decodes UTF-8 without ever failing: ill-formed input becomes U+FFFD and decoding goes on behind
 * it. LeadOf classifies the first byte of a sequence, and DecodeUtf8 takes continuation bytes for
 * as long as they fit.
 */
#include "engine/ui/utf8.hpp"

#include <cstdint>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte opens and the range its second byte must be
// in (which rules out overlongs, surrogates and values past U+10FFFF); 0 for a byte
// that cannot lead.
struct Lead {
    int length;
    uint8_t second_min;
    uint8_t second_max;
};

Lead LeadOf(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    // Must come before the E1 to EF range, which contains ED and would let surrogates through.
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    DecodeUtf8(text, out);
    return out;
}

void DecodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    // Each code point uses at least one byte, so the output cannot outgrow this.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        Lead lead = LeadOf(byte);
        if (lead.length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits; the loop adds six per byte. E2 82 AC gives 0x2, then
        // 0x82, then 0x20AC.
        char32_t value = byte & (0xFF >> (lead.length + 1));
        std::size_t taken = 1;
        for (; taken < std::size_t(lead.length) && i + taken < text.size(); ++taken) {
            auto next = static_cast<uint8_t>(text[i + taken]);
            uint8_t low = taken == 1 ? lead.second_min : 0x80;
            uint8_t high = taken == 1 ? lead.second_max : 0xBF;
            // The misfit is not consumed and is decoded afresh: E2 82 41 gives one U+FFFD, then
            // "A".
            if (next < low || next > high) break;
            value = (value << 6) | (next & 0x3F);
        }
        out.push_back(taken == std::size_t(lead.length) ? value : kReplacement);
        i += taken;
    }
}

}  // namespace engine
