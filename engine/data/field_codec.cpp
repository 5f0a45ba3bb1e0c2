/*
 * Converts colours and rotations from JSON to engine values, and colours back to text. The readers
 * assign `out` only after the whole value has passed, so a refused value leaves it as it was.
 */
#include "engine/data/field_codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {
namespace codec_detail {
namespace {

// Fails with -1, since 0 is a valid digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadHexColor(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give three passes and nine give four, so without alpha the fourth channel
    // keeps its 1. "#ff8000" reads as 1, 128/255 and 0.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int high = HexDigit(text[1 + i * 2]);
        int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

bool ReadColor(const Json& value, Color& out, const ReadContext& context) {
    const char* expected = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1";
    if (value.is_string()) {
        if (ReadHexColor(value.get<std::string>(), out)) return true;
        context.Error(std::string("expected ") + expected + ", found " + Describe(value));
        return false;
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
        context.Error(std::string("expected ") + expected + ", found " + Describe(value));
        return false;
    }
    // Starts at 1 so that a list of three numbers gives an opaque colour.
    float channels[4] = {1, 1, 1, 1};
    if (!ReadNumbers(value, channels, value.size(), context, expected)) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (channels[i] < 0.0f || channels[i] > 1.0f) {
            context.At(i).Error("colour channels go from 0 to 1, found " + value[i].dump());
            return false;
        }
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

Json WriteColor(const Color& color) {
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 128, written "80". Clamping
    // keeps each channel to two digits.
    auto byte = [](float channel) {
        return static_cast<int>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    // Room for "#rrggbbaa" and the closing NUL.
    char text[10];
    // Opaque colours leave alpha out; ReadColor fills it in as 1.
    if (color.a >= 1.0f) {
        std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(color.r), byte(color.g),
                      byte(color.b));
    } else {
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(color.r), byte(color.g),
                      byte(color.b), byte(color.a));
    }
    return text;
}

bool ReadRotation(const Json& value, Quat& out, const ReadContext& context) {
    if (value.is_object()) {
        if (value.size() != 1 || !value.contains("quaternion")) {
            context.Error("expected Euler degrees [x, y, z] or {\"quaternion\": [x, y, z, w]}");
            return false;
        }
        float q[4];
        if (!ReadNumbers(value["quaternion"], q, 4, context.At("quaternion"), "[x, y, z, w]"))
            return false;
        // In double: components near the float limit would overflow the length.
        double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] +
                                  double(q[3]) * q[3]);
        // A length near zero gives no direction to normalise, and dividing by it would yield
        // useless numbers.
        if (!std::isfinite(length) || length < 1e-6) {
            context.At("quaternion").Error("a rotation quaternion needs a length above 0");
            return false;
        }
        // Dividing in double first brings large components into range before the float normalise.
        // The data lists w last but the constructor takes it first, hence q[3] in front: [0, 0, 0,
        // 2] has length 2 and becomes w = 1, no rotation.
        out = glm::normalize(
            Quat{static_cast<float>(q[3] / length), static_cast<float>(q[0] / length),
                 static_cast<float>(q[1] / length), static_cast<float>(q[2] / length)});
        return true;
    }
    float euler[3];
    if (!ReadNumbers(value, euler, 3, context, "Euler degrees [x, y, z]")) return false;
    out = FromEuler({euler[0], euler[1], euler[2]});
    return true;
}

}  // namespace codec_detail
}  // namespace engine
