#pragma once
// Bursts in content files: {"Time": 0.1, "Count": 20}; either key may be left
// out to keep its default.

#include <algorithm>
#include <string>

#include "engine/data/field_codec.hpp"
#include "engine/render/particle_effect.hpp"

namespace engine {

template <>
struct FieldCodec<ParticleBurst> {
    static std::string Expected() {
        return "a burst {\"Time\": <seconds>, \"Count\": <particles>}";
    }
    static bool Read(const Json& value, ParticleBurst& out, const ReadContext& context) {
        if (!value.is_object()) {
            context.Error("expected " + Expected() + ", found " + Describe(value));
            return false;
        }
        ParticleBurst burst;
        bool ok = true;
        for (const auto& [key, item] : value.items()) {
            if (key == "Time") {
                ok = FieldCodec<float>::Read(item, burst.Time, context.At(key)) && ok;
            } else if (key == "Count") {
                ok = FieldCodec<int32_t>::Read(item, burst.Count, context.At(key)) && ok;
            } else {
                context.At(key).Error("a burst has no \"" + key + "\"" +
                                      DidYouMean(key, {"Time", "Count"}));
                ok = false;
            }
        }
        if (ok) out = burst;
        return ok;
    }
    static Json Write(const ParticleBurst& burst) {
        return Json{{"Time", burst.Time}, {"Count", burst.Count}};
    }
};

}  // namespace engine
