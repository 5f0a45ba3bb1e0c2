/*
 * Turns values read from scene and asset data into calls and movement, so that a loaded scene is
 * exercised and not only built. The registration at the end ties the names used in data to
 * members; bindings read into those members then call operations such as Press or Arrive, which
 * may invoke further bindings. One depth counter is shared by the methods that invoke bindings, so
 * a loop running through several objects still ends. Playlists have two readers, one for JSON and
 * one for plain text, and both report trouble through the problem list.
 */
#include "fuzz_types.hpp"

#include <fstream>

#include "engine/core/transform.hpp"

namespace engine::fuzz {
namespace {

constexpr int kMaxCallDepth = 4;
int call_depth = 0;  // the harness runs on one thread

// Runs `call` unless bindings are already nested kMaxCallDepth deep.
template <class F>
void Nested(F&& call) {
    // At the limit the call is dropped silently. A trigger whose OnPress calls its own Press
    // invokes the binding four times; the fifth Press returns here.
    if (call_depth >= kMaxCallDepth) return;
    ++call_depth;
    call();
    --call_depth;
}

// One fixed step of movement: data values go through transform arithmetic.
constexpr float kStepSeconds = 0.02f;

// Errors do not stop the loop, so one pass reports each bad key. Absent keys keep their defaults:
// no tracks and a tempo of 1.
bool ReadPlaylist(Playlist& playlist, const Json& root, const ReadContext& context) {
    bool ok = true;
    for (const auto& [key, value] : root.items()) {
        // Without this skip the two header keys would be reported as unknown below.
        if (key == "format" || key == "type") continue;
        if (key == "tracks") {
            // The read stands left of && so that it still runs, and reports, after an earlier key
            // has failed.
            ok = FieldCodec<std::vector<std::string>>::Read(value, playlist.tracks,
                                                            context.At(key)) &&
                 ok;
        } else if (key == "tempo") {
            ok = FieldCodec<float>::Read(value, playlist.tempo, context.At(key)) && ok;
        } else {
            context.At(key).Error("a playlist holds \"tracks\" and \"tempo\"");
            ok = false;
        }
    }
    return ok;
}

std::shared_ptr<Playlist> LoadPlaylistText(const std::filesystem::path& path,
                                           const std::string& file, Problems& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.Error(file, "", "cannot open the playlist");
        return nullptr;
    }
    auto playlist = std::make_shared<Playlist>();
    // Empty lines are skipped, so "a", "", "b" gives two tracks, and a file of empty lines fails
    // the check below.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) playlist->tracks.push_back(line);
    if (playlist->tracks.empty()) {
        problems.Error(file, "", "a playlist lists at least one track");
        return nullptr;
    }
    return playlist;
}

}  // namespace

void Drone::Arrive() {
    Nested([&] { OnArrive.Invoke(); });
}

void Drone::OnFrame() {
    // With the defaults, heading (0, 0, 1) at speed 1.5, one frame moves the drone 0.03 along z.
    GetTransform().Translate(Heading * Speed * kStepSeconds);
}

void Trigger::Press() {
    Nested([&] { OnPress.Invoke(); });
}

void Trigger::Release() {
    // The whole list shares one nesting level.
    Nested([&] {
        for (const OperationBinding& binding : OnRelease)
            binding.Invoke();
    });
}

void RegisterFuzzTypes(TypeRegistry& registry) {
    registry.Enum<Stance>(
        "Stance", {{"idle", Stance::idle}, {"alert", Stance::alert}, {"fleeing", Stance::fleeing}});
    registry.Asset<Loadout>("Loadout", "loadouts")
        .Field("Id", &Loadout::Id)
        .Field("Rounds", &Loadout::Rounds)
        .Field("Spread", &Loadout::Spread)
        .Field("Tracer", &Loadout::Tracer)
        .Field("Muzzles", &Loadout::Muzzles)
        .Field("Projectile", &Loadout::Projectile)
        .Field("Fallback", &Loadout::Fallback)
        .Field("Anchor", &Loadout::Anchor);
    // No fields are listed, so the whole JSON object goes to ReadPlaylist.
    registry.Asset<Playlist>("Playlist", "playlists")
        .ReadJson(ReadPlaylist)
        .LoadFile(".txt", LoadPlaylistText);
    registry.Component<Beacon>()
        .Field("Channel", &Beacon::Channel)
        .Operation("Ping", &Beacon::Ping);
    registry.Component<Drone>()
        .Field("Armed", &Drone::Armed)
        .Field("Count", &Drone::Count)
        .Field("Speed", &Drone::Speed)
        .Field("Label", &Drone::Label)
        .Field("Offset", &Drone::Offset)
        .Field("Heading", &Drone::Heading)
        .Field("Facing", &Drone::Facing)
        .Field("Tint", &Drone::Tint)
        .Field("Mood", &Drone::Mood)
        .Field("Steps", &Drone::Steps)
        .Field("Counts", &Drone::Counts)
        .Field("Moods", &Drone::Moods)
        .Field("Tags", &Drone::Tags)
        .Field("Path", &Drone::Path)
        .Field("Palette", &Drone::Palette)
        .Field("Target", &Drone::Target)
        .Field("Signal", &Drone::Signal)
        .Field("Leader", &Drone::Leader)
        .Field("Waypoints", &Drone::Waypoints)
        .Field("Spawn", &Drone::Spawn)
        .Field("Spawns", &Drone::Spawns)
        .Field("Gear", &Drone::Gear)
        .Field("Music", &Drone::Music)
        .Field("OnArrive", &Drone::OnArrive)
        .Operation("Ping", &Drone::Ping)
        .Operation("Boost", &Drone::Boost)
        .Operation("Rename", &Drone::Rename)
        .Operation("Brace", &Drone::Brace)
        .Operation("Steer", &Drone::Steer)
        .Operation("Retarget", &Drone::Retarget)
        .Operation("Arm", &Drone::Arm)
        .Operation("Arrive", &Drone::Arrive)
        .ExecutionOrder(-10);
    // OnStart presses the trigger, so OnPress runs without any outside call; OnRelease needs a
    // call to Release.
    registry.Component<Trigger>()
        .Field("OnPress", &Trigger::OnPress)
        .Field("OnRelease", &Trigger::OnRelease)
        .Operation("Press", &Trigger::Press)
        .Operation("Release", &Trigger::Release);
}

}  // namespace engine::fuzz
