/*
 * Turns sorted key lists into values at a moment and finds the events that fall within a stretch
 * of clip time. The searches are binary, so unsorted keys or events give wrong answers instead of
 * errors, and SortEvents has to run before EventsBetween is asked. A track's Apply samples each
 * keyed property and writes it to the part; position, rotation and scale go through SampleLinear,
 * while the active flag steps from key to key.
 */
#include "engine/animation/animation_clip.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/data/type_info.hpp"

namespace engine {
namespace {

// The first key whose time is after `time` (keys are sorted by time).
template <class T>
auto KeyAfter(const std::vector<AnimationKey<T>>& keys, float time) {
    // A key exactly at `time` counts as before it: with keys at 0, 1 and 2 s, time 1 gives the key
    // at 2.
    return std::upper_bound(keys.begin(), keys.end(), time,
                            [](float t, const AnimationKey<T>& key) { return t < key.Time; });
}

// Linear between the keys around `time`, holding the end keys outside them.
template <class T, class Mix>
T SampleLinear(const std::vector<AnimationKey<T>>& keys, float time, T fallback, Mix mix) {
    if (keys.empty()) return fallback;
    auto after = KeyAfter(keys, time);
    // These two exits also cover a single key, so the code after them has a neighbour on both
    // sides. Keys at 1 and 3 s with time 1.5 then give a fraction of 0.25.
    if (after == keys.begin()) return keys.front().Value;
    if (after == keys.end()) return keys.back().Value;
    const AnimationKey<T>& before = *(after - 1);
    // Key times strictly increase, so the span is never zero.
    float fraction = (time - before.Time) / (after->Time - before.Time);
    return mix(before.Value, after->Value, fraction);
}

}  // namespace

bool AnimationTrack::HasKeys() const {
    return !Position.empty() || !Rotation.empty() || !Scale.empty() || !Active.empty();
}

void AnimationTrack::Apply(Object& part, float time) const {
    Transform& transform = part.transform;
    if (!Position.empty()) transform.SetLocalPosition(SampleVec3(Position, time));
    if (!Rotation.empty()) transform.SetLocalRotation(SampleRotation(Rotation, time));
    if (!Scale.empty()) transform.SetLocalScale(SampleVec3(Scale, time));
    // SetActive runs enable and disable hooks: only call it for a real change.
    if (!Active.empty()) {
        bool active = SampleActive(Active, time);
        if (active != part.ActiveSelf()) part.SetActive(active);
    }
}

std::pair<std::size_t, std::size_t> AnimationClip::EventsBetween(float from, float to,
                                                                 bool include_from) const {
    // Leaving out events at `from` lets consecutive steps share a boundary without repeating an
    // event. With events at 0, 0.5 and 1 s, [0, 0.5] gives {0, 2} and then (0.5, 1] gives {2, 3}.
    auto first =
        include_from
            ? std::lower_bound(Events.begin(), Events.end(), from,
                               [](const AnimationEvent& e, float t) { return e.Time < t; })
            : std::upper_bound(Events.begin(), Events.end(), from,
                               [](float t, const AnimationEvent& e) { return t < e.Time; });
    // Searching onward from `first` keeps the range from running backwards: a `to` before `from`
    // gives an empty one.
    auto last = std::upper_bound(first, Events.end(), to,
                                 [](float t, const AnimationEvent& e) { return t < e.Time; });
    return {static_cast<std::size_t>(first - Events.begin()),
            static_cast<std::size_t>(last - Events.begin())};
}

void AnimationClip::SortEvents() {
    std::stable_sort(
        Events.begin(), Events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.Time < b.Time; });
}

Vec3 SampleVec3(const std::vector<AnimationKey<Vec3>>& keys, float time) {
    return SampleLinear(keys, time, Vec3{0.0f},
                        [](Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); });
}

Quat SampleRotation(const std::vector<AnimationKey<Quat>>& keys, float time) {
    return SampleLinear(keys, time, kIdentity,
                        [](Quat a, Quat b, float t) { return Nlerp(a, b, t); });
}

bool SampleActive(const std::vector<AnimationKey<bool>>& keys, float time) {
    if (keys.empty()) return true;
    auto after = KeyAfter(keys, time);
    // Before the first key the flag already has that key's value, so a lone false key at 1 s also
    // switches the part off at 0 s.
    return after == keys.begin() ? keys.front().Value : (after - 1)->Value;
}

std::string AssetLabel(const void* asset, const std::string& fallback) {
    std::string source = AssetSource(asset);
    return source.empty() ? fallback : "\"" + source + "\"";
}

}  // namespace engine
