/*
 * Walks parsed documents, problem lists and built scenes, and aborts through Fail at the first
 * value that breaks a rule, so nothing after a failed check runs. The functions keep no state
 * between calls and can be used in any order, each needing only its arguments. Scene checks visit
 * the objects and pick out drones by dynamic_cast, then follow the assets a drone holds. Document
 * checks use explicit stacks instead of recursion, or a second parse of the same text.
 */
#include "loader_checks.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "fuzz_types.hpp"

namespace engine::fuzz {
namespace {

// Unit quaternions built in float drift by a few ulps per operation.
constexpr float kUnitTolerance = 1e-3f;
// Fallback chains end (each file is loaded once), but a broken cache must not hang the check.
constexpr int kMaxFallbacks = 32;

bool Finite(float value) {
    return std::isfinite(value);
}

bool Finite(Vec2 v) {
    return Finite(v.x) && Finite(v.y);
}

bool Finite(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// A length of 1.0005 passes and 1.002 fails. The squares are summed in double, because a float
// component such as 1e20 would overflow when squared in float.
bool IsUnit(Quat q) {
    if (!Finite(q.w) || !Finite(q.x) || !Finite(q.y) || !Finite(q.z)) return false;
    double length =
        std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    return std::fabs(length - 1.0) < kUnitTolerance;
}

// NaN fails both comparisons, so it counts as out of range without a separate test.
bool InUnitRange(float channel) {
    return channel >= 0.0f && channel <= 1.0f;
}

bool InRange(const Color& color) {
    return InUnitRange(color.r) && InUnitRange(color.g) && InUnitRange(color.b) &&
           InUnitRange(color.a);
}

std::string Where(const Object& object, const char* what) {
    return "\"" + object.Path() + "\": " + what;
}

// The message, with the object's path, is built only on failure; the overload taking a std::string
// has its text built on each call.
void Require(bool holds, const Object& object, const char* what) {
    if (!holds) Fail(Where(object, what));
}

void CheckTransform(const Object& object) {
    const Transform& transform = object.transform;
    Require(Finite(transform.LocalPosition()), object, "local position is not finite");
    Require(Finite(transform.LocalScale()), object, "local scale is not finite");
    Require(IsUnit(transform.LocalRotation()), object, "local rotation is not a unit quaternion");
}

// A null loadout passes, since a drone need not have one. Gear with two fallbacks takes three
// passes; entries beyond kMaxFallbacks are left unchecked and do not count as a failure. Messages
// name the object holding the gear, not the loadout in the chain.
void CheckLoadout(const Object& holder, const Loadout* loadout) {
    for (int i = 0; loadout && i < kMaxFallbacks; ++i, loadout = loadout->Fallback.get()) {
        Require(Finite(loadout->Spread), holder, "Loadout.Spread is not finite");
        Require(InRange(loadout->Tracer), holder, "Loadout.Tracer is outside 0..1");
        for (Vec3 muzzle : loadout->Muzzles)
            Require(Finite(muzzle), holder, "a Loadout.Muzzles entry is not finite");
    }
}

// Count, Counts and the stances are left out: integers and enums cannot be NaN or infinite.
void CheckDrone(const Object& object, const Drone& drone) {
    Require(Finite(drone.Speed), object, "Drone.Speed is not finite");
    Require(Finite(drone.Offset), object, "Drone.Offset is not finite");
    Require(Finite(drone.Heading), object, "Drone.Heading is not finite");
    Require(IsUnit(drone.Facing), object, "Drone.Facing is not a unit quaternion");
    Require(InRange(drone.Tint), object, "Drone.Tint is outside 0..1");
    for (float step : drone.Steps)
        Require(Finite(step), object, "a Drone.Steps entry is not finite");
    for (Vec3 point : drone.Path)
        Require(Finite(point), object, "a Drone.Path entry is not finite");
    for (const Color& color : drone.Palette)
        Require(InRange(color), object, "a Drone.Palette entry is outside 0..1");
    CheckLoadout(object, drone.Gear.get());
    if (drone.Music) Require(Finite(drone.Music->tempo), object, "Playlist.tempo is not finite");
}

// Running each field's writer and dump is itself part of the check. Even an empty string dumps as
// two quote characters and null as four letters, so empty text means that nothing was written.
void WriteFields(const TypeInfo& type, const void* instance) {
    for (const FieldInfo& field : type.fields) {
        std::string text = field.write(instance).dump();
        if (text.empty()) Fail(type.name + "." + field.name + " was written as nothing");
    }
}

}  // namespace

// The pending list holds pointers into root, so the document must stay unchanged during the walk.
// Keeping the list on the heap means deep nesting cannot exhaust the call stack here.
void CheckNesting(const Json& root, int max_depth) {
    std::vector<std::pair<const Json*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        // Plain values are skipped before the depth test. In [[1]] the inner array is level 2 and
        // the 1 is queued as level 3, yet the document passes a limit of 2.
        if (!value->is_structured()) continue;
        if (depth > max_depth)
            Fail("the document nests " + std::to_string(depth) + " levels, the limit is " +
                 std::to_string(max_depth));
        for (const Json& item : *value)
            pending.emplace_back(&item, depth + 1);
    }
}

// Meant for text that has already been accepted. One key set is kept per object still open, so
// {"a":{"a":1}} passes, while in {"a":1,"a":2} the second insert fails.
void CheckNoDuplicateKeys(const std::string& text) {
    std::vector<std::set<std::string>> open_objects;
    std::optional<std::string> duplicate;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open_objects.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            // Dropping the inner set makes later keys count against the enclosing object again, as
            // "b" does in {"a":{"b":1},"b":2}.
            open_objects.pop_back();
        } else if (event == Json::parse_event_t::key && !open_objects.empty() &&
                   !open_objects.back().insert(parsed.get<std::string>()).second) {
            duplicate = parsed.get<std::string>();
        }
        // Returning false would make the parser discard the value.
        return true;
    };
    try {
        // Only the callback's findings matter, so the result is thrown away. The two flags turn on
        // exceptions, which the catch relies on, and the skipping of comments.
        static_cast<void>(Json::parse(text, watch, true, true));
    } catch (const Json::parse_error&) {
        return;  // not the parser's reading of the text: nothing to compare
    }
    if (duplicate)
        Fail("the key \"" + *duplicate + "\" appears twice in one object, yet the text parsed");
}

void CheckOutcome(bool built, const Problems& problems) {
    // Equality covers both bad cases: built with errors, and not built without any.
    if (built == problems.HasErrors())
        Fail(std::string("the build ") + (built ? "succeeded with" : "failed without") + " errors");
    for (const Problem& problem : problems.List()) {
        if (problem.message.empty()) Fail("a problem without a message: " + problem.Format());
        // Line and column are either both 0, meaning no location, or both positive: 0:0 and 3:7
        // pass, 3:0 fails.
        if (problem.line < 0 || problem.column < 0 || (problem.line == 0) != (problem.column == 0))
            Fail("a problem with a broken location: " + problem.Format());
    }
}

void CheckBuiltScene(const Scene& scene) {
    scene.VisitObjects([](Object& object) {
        CheckTransform(object);
        // Beacon and Trigger hold no floats or colours, so only drones have fields to check.
        for (const auto& component : object.Components())
            if (const auto* drone = dynamic_cast<const Drone*>(component.get()))
                CheckDrone(object, *drone);
        return true;
    });
}

void WriteAllFields(const Scene& scene, const TypeRegistry& registry) {
    const TypeInfo* loadout_type = registry.Find(std::type_index(typeid(Loadout)));
    scene.VisitObjects([&](Object& object) {
        for (const auto& component : object.Components()) {
            const TypeInfo* type = registry.Find(*component);
            // Components whose type is not in the registry have no field list and are passed over.
            if (!type) continue;
            WriteFields(*type, type->instance(*component));
            const auto* drone = dynamic_cast<const Drone*>(component.get());
            // Only the gear itself is written, not its fallbacks. Playlists register no fields, so
            // there is nothing to write for them.
            if (drone && drone->Gear && loadout_type) WriteFields(*loadout_type, drone->Gear.get());
        }
        return true;
    });
}

void CheckLocations(const JsonDocument& document, const Problems& problems, bool same_document) {
    for (const Problem& problem : problems.List()) {
        // A pointer has meaning only in the file it was reported against.
        if (problem.file != document.File()) continue;
        auto [line, column] = document.Locate(problem.pointer);
        // The root value is always recorded, so every pointer finds at least it.
        if (line < 1 || column < 1) Fail("no location for " + problem.Format());
        // Here a problem of this file that carries 0:0 fails as well, since the located line and
        // column are at least 1.
        if (same_document && (line != problem.line || column != problem.column))
            Fail("located at " + std::to_string(line) + ":" + std::to_string(column) +
                 " but reported as " + problem.Format());
        // These go one step below the pointer: an index, the array end mark, the escaped key "~/"
        // and an empty key. Such a place often does not exist, and Locate must still answer.
        for (const char* suffix : {"/0", "/-", "/~0~1", "/"}) {
            auto [below_line, below_column] = document.Locate(problem.pointer + suffix);
            if (below_line < 1 || below_column < 1)
                Fail("no location for " + problem.pointer + suffix);
        }
    }
}

// The limit counts pointers located, not values visited, so a document with few such strings is
// walked to its end. Object keys are not examined, only values: "/Body/Arm" is located, "drone"
// and "" are passed over.
void LocateStringValues(const JsonDocument& document, std::size_t max_count) {
    std::size_t located = 0;
    std::vector<const Json*> pending{&document.Root()};
    while (!pending.empty() && located < max_count) {
        const Json* value = pending.back();
        pending.pop_back();
        if (value->is_structured()) {
            for (const Json& item : *value)
                pending.push_back(&item);
            continue;
        }
        // Locate promises an answer for pointers; text that is no pointer
        // (no leading '/') is not what it is meant for.
        if (!value->is_string()) continue;
        const std::string& text = value->get_ref<const std::string&>();
        if (text.empty() || text.front() != '/') continue;
        auto [line, column] = document.Locate(text);
        if (line < 1 || column < 1) Fail("no location for " + text);
        ++located;
    }
}

}  // namespace engine::fuzz
