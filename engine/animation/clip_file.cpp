/*
 * Reads an animation clip from parsed JSON and reports problems through a ReadContext that follows
 * the position in the file. ReadAnimationClip reads the length before the tracks and events,
 * because it limits their times; when none is written, the last key or event gives it. Most
 * readers carry on after a problem and return false at the end, so one read can report several. A
 * failed read can leave the clip partly filled, so its contents count only when the result is
 * true.
 */
#include "engine/animation/clip_file.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "engine/animation/file_checks.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/problem.hpp"

namespace engine {
namespace {

// CheckKnownKeys gets these lists, so a key that a reader starts to use belongs here too. "format"
// and "type" are listed although nothing here reads their values.
const std::vector<std::string> kClipKeys{"format", "type",   "name",  "length",
                                         "loop",   "tracks", "events"};
const std::vector<std::string> kTrackKeys{"path", "position", "rotation", "scale", "active"};
const std::vector<std::string> kEventKeys{"time", "operation", "argument"};

// Keys and events must lie within the clip; `length` is unset when the file
// leaves it to the last key or event.
using LengthLimit = std::optional<float>;

bool ReadTime(const Json& value, float& time, LengthLimit length, const std::string& what,
              const ReadContext& context) {
    if (!FieldCodec<float>::Read(value, time, context)) return false;
    if (time < 0.0f) {
        context.Error("a time cannot be negative, found " + value.dump());
        return false;
    }
    // A time equal to the length is allowed: a 2 s clip takes a key at 2 but not at 2.01.
    if (length && time > *length) {
        context.Error("the " + what + " at " + FormatSeconds(time) +
                      " s is past the clip's length " + FormatSeconds(*length) + " s");
        return false;
    }
    return true;
}

bool ReadScale(const Json& value, Vec3& scale, const ReadContext& context) {
    // A lone number is a uniform scale: 2 means the same as [2, 2, 2].
    if (!value.is_number()) return FieldCodec<Vec3>::Read(value, scale, context);
    float uniform = 1.0f;
    if (!FieldCodec<float>::Read(value, uniform, context)) return false;
    scale = Vec3{uniform};
    return true;
}

// Reads the keys of any one property: `read_value` reads the value half of each pair, and `shape`
// only words the messages. Keys are kept in file order and not sorted, so the check for increasing
// times is what gives the samplers the order their binary search relies on.
template <class T, class ReadValue>
bool ReadKeys(const Json& list, std::vector<AnimationKey<T>>& keys, const std::string& shape,
              LengthLimit length, ReadValue read_value, const ReadContext& context) {
    if (!list.is_array()) {
        context.Error("expected a list of keys [time, " + shape + "], found " + Describe(list));
        return false;
    }
    // Checked before the loop, so an oversized list is refused as a whole without reading its
    // keys.
    if (!WithinCount(list.size(), kMaxKeysPerList, "a track", "keys of one kind", context))
        return false;
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        ReadContext at = context.At(i);
        if (!item.is_array() || item.size() != 2) {
            at.Error("expected a key [time, " + shape + "], found " + Describe(item));
            ok = false;
            continue;
        }
        AnimationKey<T> key;
        bool good = ReadTime(item[0], key.Time, length, "key", at.At(0));
        // The call stands before `&& good`, so the value is checked even when the time was bad.
        good = read_value(item[1], key.Value, at.At(1)) && good;
        // The comparison is with the last accepted key: for times 0, 2, 1, 1.5 both 1 and 1.5 are
        // reported as following 2. Equal times fail too, since they would make a zero span to
        // divide by in SampleLinear.
        if (good && !keys.empty() && key.Time <= keys.back().Time) {
            at.At(0).Error("key times must increase: " + FormatSeconds(key.Time) + " follows " +
                           FormatSeconds(keys.back().Time));
            good = false;
        }
        if (good) keys.push_back(key);
        ok = good && ok;
    }
    return ok;
}

// "." and "./Body" name the same parts as "" and "Body".
std::string NormalPath(std::string path) {
    // The loop removes repeated prefixes, so "././Body" becomes "Body", and "./" becomes the empty
    // path of the object itself.
    while (path.starts_with("./"))
        path.erase(0, 2);
    return path == "." ? std::string() : path;
}

bool ReadTrackPath(const Json& value, std::string& path, const ReadContext& context) {
    if (!FieldCodec<std::string>::Read(value, path, context)) return false;
    if (path.starts_with("/")) {
        context.Error("track paths are relative to the animated object: write \"" + path.substr(1) +
                      "\", not \"" + path + "\"");
        return false;
    }
    // The path is normalised before it is stored, so ReadTracks recognises "./Body" and "Body" as
    // duplicates.
    path = NormalPath(path);
    // A track animates the object or its descendants, never what lies around it.
    std::string_view rest = path;
    // Whole segments are compared, so a part named "..Body" is allowed, while "Body/../Head" is
    // refused even though it would end up inside.
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        // Without a slash the position is npos and substr takes the whole rest, so the last
        // segment is checked as well.
        if (rest.substr(0, slash) == "..") {
            context.Error("track paths stay inside the animated object: \"" + path +
                          "\" climbs out of it with \"..\"");
            return false;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

bool ReadTrackKeys(const Json& value, AnimationTrack& track, LengthLimit length,
                   const ReadContext& context) {
    auto vec3 = [](const Json& v, Vec3& out, const ReadContext& c) {
        return FieldCodec<Vec3>::Read(v, out, c);
    };
    auto quat = [](const Json& v, Quat& out, const ReadContext& c) {
        return FieldCodec<Quat>::Read(v, out, c);
    };
    auto flag = [](const Json& v, bool& out, const ReadContext& c) {
        return FieldCodec<bool>::Read(v, out, c);
    };
    // In each step below `ok` comes last, so a failure in one property doesn't stop the next from
    // being read and reported.
    bool ok = true;
    if (value.contains("position"))
        ok = ReadKeys(value["position"], track.Position, "[x, y, z]", length, vec3,
                      context.At("position")) &&
             ok;
    if (value.contains("rotation"))
        ok = ReadKeys(value["rotation"], track.Rotation, "rotation", length, quat,
                      context.At("rotation")) &&
             ok;
    if (value.contains("scale"))
        ok = ReadKeys(value["scale"], track.Scale, "scale", length, ReadScale,
                      context.At("scale")) &&
             ok;
    if (value.contains("active"))
        ok = ReadKeys(value["active"], track.Active, "true or false", length, flag,
                      context.At("active")) &&
             ok;
    return ok;
}

bool ReadTrack(const Json& value, AnimationTrack& track, LengthLimit length,
               const ReadContext& context) {
    if (!value.is_object()) {
        context.Error("expected a track {\"path\": \"Body/Head\", \"rotation\": [...]}, found " +
                      Describe(value));
        return false;
    }
    bool ok = CheckKnownKeys(value, kTrackKeys, "a track", context);
    if (value.contains("path")) {
        ok = ReadTrackPath(value["path"], track.Path, context.At("path")) && ok;
    } else {
        context.Error("a track needs a \"path\" (\"\" for the animated object itself)");
        ok = false;
    }
    // The keys are read even when the path was bad, so both kinds of problem are reported
    // together.
    bool keys_ok = ReadTrackKeys(value, track, length, context);
    // A misspelt key already explains why there are none.
    if (ok && keys_ok && !track.HasKeys()) {
        context.Error("a track needs keys: \"position\", \"rotation\", \"scale\" or \"active\"");
        return false;
    }
    return ok && keys_ok;
}

bool ReadTracks(const Json& list, std::vector<AnimationTrack>& tracks, LengthLimit length,
                const ReadContext& context) {
    if (!list.is_array()) {
        context.Error("expected a list of tracks, found " + Describe(list));
        return false;
    }
    if (!WithinCount(list.size(), kMaxClipTracks, "a clip", "tracks", context)) return false;
    bool ok = true;
    // Maps each path to its index in the file's list, not in `tracks`, which leaves out failed
    // entries; the message below needs the position in the file.
    std::unordered_map<std::string, std::size_t> first_of_path;
    for (std::size_t i = 0; i < list.size(); ++i) {
        AnimationTrack track;
        if (!ReadTrack(list[i], track, length, context.At(i))) {
            ok = false;
            continue;
        }
        // emplace keeps an existing entry, so a third track for a path is also reported against
        // the first. Tracks that failed to read never get here and can't be named as the first.
        auto [first, added] = first_of_path.emplace(track.Path, i);
        if (!added) {
            context.At(i).At("path").Error(
                "a second track for \"" + track.Path + "\" (the first is " +
                PointerAppend(context.pointer, first->second) + "): merge their keys");
            ok = false;
            continue;
        }
        tracks.push_back(std::move(track));
    }
    return ok;
}

bool ReadEvent(const Json& value, AnimationEvent& event, LengthLimit length,
               const ReadContext& context) {
    if (!value.is_object()) {
        context.Error("expected an event {\"time\": seconds, \"operation\": \"Name\"}, found " +
                      Describe(value));
        return false;
    }
    bool ok = CheckKnownKeys(value, kEventKeys, "an event", context);
    if (value.contains("time")) {
        ok = ReadTime(value["time"], event.Time, length, "event", context.At("time")) && ok;
    } else {
        context.Error("an event needs a \"time\" in seconds");
        ok = false;
    }
    if (value.contains("operation")) {
        // Whether a component has the operation can't be known here, as a clip isn't tied to an
        // object; DeliverEvents warns when none answers.
        ok = ReadOperationName(value["operation"], event.Operation, context.At("operation")) && ok;
    } else {
        context.Error(
            "an event needs an \"operation\": the name of an operation of the animated "
            "object's components");
        ok = false;
    }
    // The argument is kept as data, because its conversion depends on the component type that
    // answers the operation.
    if (value.contains("argument")) event.Argument = KeepValue(value["argument"]);
    return ok;
}

bool ReadEvents(const Json& list, std::vector<AnimationEvent>& events, LengthLimit length,
                const ReadContext& context) {
    if (!list.is_array()) {
        context.Error("expected a list of events, found " + Describe(list));
        return false;
    }
    if (!WithinCount(list.size(), kMaxClipEvents, "a clip", "events", context)) return false;
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        AnimationEvent event;
        if (ReadEvent(list[i], event, length, context.At(i))) {
            // Unlike keys, events may be written in any order; ReadAnimationClip sorts them
            // afterwards.
            events.push_back(std::move(event));
        } else {
            ok = false;
        }
    }
    return ok;
}

// Without a written length the clip ends at its last key or event.
float LastTime(const AnimationClip& clip) {
    // A clip without keys or events gets length 0.
    float last = 0.0f;
    auto later = [&](const auto& keys) {
        // Key times increase within a list, so its last key is the latest.
        if (!keys.empty()) last = std::max(last, keys.back().Time);
    };
    for (const AnimationTrack& track : clip.Tracks) {
        later(track.Position);
        later(track.Rotation);
        later(track.Scale);
        later(track.Active);
    }
    // Events aren't sorted yet at this point, so each one is compared.
    for (const AnimationEvent& event : clip.Events)
        last = std::max(last, event.Time);
    return last;
}

// A missing length is no error and leaves `length` unset. A bad one leaves it unset too, so the
// times read later aren't measured against a wrong limit.
bool ReadLength(const Json& root, LengthLimit& length, const ReadContext& context) {
    if (!root.contains("length")) return true;
    float seconds = 0.0f;
    if (!FieldCodec<float>::Read(root["length"], seconds, context.At("length"))) return false;
    // Zero passes here; only a looping clip has a minimum, checked at the end of
    // ReadAnimationClip.
    if (seconds < 0.0f) {
        context.At("length").Error("a clip's length cannot be negative, found " +
                                   root["length"].dump());
        return false;
    }
    length = seconds;
    return true;
}

bool ReadHeader(AnimationClip& clip, const Json& root, const ReadContext& context) {
    bool ok = true;
    // The file name goes in first, so it remains when "name" is missing or bad. stem drops only
    // the last extension: "walk.clip.json" gives "walk.clip".
    clip.Name = std::filesystem::path(context.file).stem().string();
    if (root.contains("name")) {
        std::string name;
        ok = FieldCodec<std::string>::Read(root["name"], name, context.At("name"));
        if (ok && name.empty()) {
            context.At("name").Error(
                "a clip's name cannot be empty; leave it out to use the "
                "file name");
            ok = false;
        }
        if (ok) clip.Name = name;
    }
    if (root.contains("loop"))
        ok = FieldCodec<bool>::Read(root["loop"], clip.Loop, context.At("loop")) && ok;
    return ok;
}

}  // namespace

bool ReadAnimationClip(AnimationClip& clip, const Json& root, const ReadContext& context) {
    bool ok = CheckKnownKeys(root, kClipKeys, "an AnimationClip", context);
    ok = ReadHeader(clip, root, context) && ok;
    LengthLimit length;
    ok = ReadLength(root, length, context) && ok;
    if (root.contains("tracks"))
        ok = ReadTracks(root["tracks"], clip.Tracks, length, context.At("tracks")) && ok;
    if (root.contains("events"))
        ok = ReadEvents(root["events"], clip.Events, length, context.At("events")) && ok;
    // LastTime needs the tracks and events, so this comes after both have been read.
    clip.Length = length ? *length : LastTime(clip);
    clip.SortEvents();
    // Checked only when all else was good, since dropped keys could make a derived length too
    // short and add a misleading error. The negated comparison also catches NaN.
    if (ok && clip.Loop && !(clip.Length >= kMinLoopSeconds)) {
        // Without a written length there is no such value to point at, so the error goes to
        // "loop".
        context.At(root.contains("length") ? "length" : "loop")
            .Error("a looping clip needs a length of at least " + FormatSeconds(kMinLoopSeconds) +
                   " s, found " + FormatSeconds(clip.Length) + " s");
        return false;
    }
    return ok;
}

std::string FormatSeconds(float seconds) {
    std::ostringstream text;
    // Default stream formatting gives up to six significant digits without trailing zeros: 0.5
    // prints as "0.5" and 1.2345678 as "1.23457", so two very close times can look equal in a
    // message.
    text << seconds;
    return text.str();
}

}  // namespace engine
