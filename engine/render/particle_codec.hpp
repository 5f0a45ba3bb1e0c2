/*
 * Reads and writes a ParticleBurst as a JSON object through the FieldCodec interface. Read goes
 * through the keys one by one, carries on after a bad one so that the others are reported too, and
 * hands over a burst only when all of them were good.
 */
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
        // Filled apart from `out`, which therefore keeps its old value on failure. Keys left out
        // keep the defaults of this fresh burst, not what `out` held before.
        ParticleBurst burst;
        bool ok = true;
        for (const auto& [key, item] : value.items()) {
            if (key == "Time") {
                ok = FieldCodec<float>::Read(item, burst.Time, context.At(key)) && ok;
            } else if (key == "Count") {
                ok = ReadCount(item, burst.Count, context.At(key)) && ok;
            } else {
                context.At(key).Error("a burst has no \"" + key + "\"" +
                                      DidYouMean(key, {"Time", "Count"}));
                ok = false;
            }
        }
        if (ok) out = burst;
        return ok;
    }
    // Both ends of the range are allowed. `count` is already overwritten when the range check
    // fails, which does no harm in Read because it passes its local burst.
    static bool ReadCount(const Json& item, int32_t& count, const ReadContext& context) {
        if (!FieldCodec<int32_t>::Read(item, count, context)) return false;
        if (count >= 0 && count <= ParticleEffect::kMaxParticles) return true;
        context.Error("expected a whole number from 0 to " +
                      std::to_string(ParticleEffect::kMaxParticles) + ", found " + item.dump());
        return false;
    }
    static Json Write(const ParticleBurst& burst) {
        return Json{{"Time", burst.Time}, {"Count", burst.Count}};
    }
};

}  // namespace engine
