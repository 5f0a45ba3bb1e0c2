/*
 * Gives the data tests a set of engine types that exercise fields, references, assets with readers
 * of their own and bindable operations. RegisterTestTypes ties JSON names to C++ members and
 * methods; a member without a Field call is out of a content file's reach and records what an
 * operation did. DataTest ties the set to a test's life: its constructor fills the global
 * registry, and its destructor drops the content library before the types go. That registry
 * outlives the test, so a component or asset added to RegisterTestTypes needs its line in
 * RemoveTestTypes too.
 */
#pragma once
// A content folder in a temporary directory, with component, asset and enum
// types registered for the data tests and removed afterwards.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "content_fixture.hpp"
#include "engine/data/operations.hpp"

namespace data_test {

// The gap between 1 and 5 is of use to the tests: 3 is a number that names no Mood, and the loader
// has to refuse it.
enum class Mood { calm = 0, angry = 1, scared = 5 };

struct Gun {
    std::string Id;
    int32_t Rounds = 6;
    float Spread = 0.5f;
    engine::TemplateRef Projectile;
    // Lets one gun file name another, and so lets two files name each other; the test for assets
    // that use themselves depends on it.
    std::shared_ptr<const Gun> Backup;
};

// An asset with structure of its own, and a second file format.
struct Tune {
    std::vector<int> notes;
    std::string text;
};

class Marker : public engine::Component {};

class Mover : public engine::Component {
  public:
    bool Active = true;
    int32_t Count = 3;
    float Speed = 1.5f;
    std::string Label = "mover";
    engine::Vec2 Offset{0, 0};
    engine::Vec3 Direction{0, 0, 1};
    engine::Quat Facing{1, 0, 0, 0};
    engine::Color Tint;
    Mood Temper = Mood::calm;
    std::vector<float> Steps;
    std::vector<Mood> Moods;
    engine::Ref<engine::Object> Target;
    engine::Ref<Marker> MarkerRef;
    std::vector<engine::Ref<engine::Object>> Points;
    engine::TemplateRef Spawn;
    std::shared_ptr<const Gun> Weapon;

    // Written by Poke and not registered as a field, so a test that finds 1 here knows that the
    // operation ran once.
    int pokes = 0;
    float last_amount = 0;
    void Poke() { ++pokes; }
    void PokeBy(float amount) { last_amount = amount; }
    engine::Ref<engine::Object> aimed;
    void Aim(engine::Ref<engine::Object> at) { aimed = at; }
};

// Offers an operation with the same name as Mover's but a counter of its own, so a test can tell
// which component was called.
class Other : public engine::Component {
  public:
    int pokes = 0;
    void Poke() { ++pokes; }
};

class Button : public engine::Component {
  public:
    engine::OperationBinding OnClick;
};

inline void RegisterTestTypes(engine::TypeRegistry& registry) {
    registry.Enum<Mood>("Mood",
                        {{"calm", Mood::calm}, {"angry", Mood::angry}, {"scared", Mood::scared}});
    registry.Asset<Gun>("Gun", "guns")
        .Field("Id", &Gun::Id)
        .Field("Rounds", &Gun::Rounds)
        .Field("Spread", &Gun::Spread)
        .Field("Projectile", &Gun::Projectile)
        .Field("Backup", &Gun::Backup);
    registry.Asset<Tune>("Tune", "tunes")
        .ReadJson([](Tune& tune, const engine::Json& root, const engine::ReadContext& context) {
            // The key is looked up before it is indexed, because root is const and indexing can't
            // add a missing entry.
            if (!root.contains("notes") || !root["notes"].is_array()) {
                context.At("notes").Error("a tune needs a list of notes");
                return false;
            }
            for (const auto& note : root["notes"])
                tune.notes.push_back(note.get<int>());
            return true;
        })
        .LoadFile(".txt",
                  [](const std::filesystem::path& path, const std::string& file,
                     engine::Problems& problems) -> std::shared_ptr<Tune> {
                      std::ifstream in(path);
                      auto tune = std::make_shared<Tune>();
                      // Only the first line is kept. An empty file fails here, while a file with
                      // just a newline passes and gives an empty text.
                      if (!std::getline(in, tune->text)) {
                          problems.Error(file, "", "an empty tune");
                          return nullptr;
                      }
                      return tune;
                  });
    registry.Component<Marker>();
    registry.Component<Mover>()
        .Field("Active", &Mover::Active)
        .Field("Count", &Mover::Count)
        .Field("Speed", &Mover::Speed)
        .Field("Label", &Mover::Label)
        .Field("Offset", &Mover::Offset)
        .Field("Direction", &Mover::Direction)
        .Field("Facing", &Mover::Facing)
        .Field("Tint", &Mover::Tint)
        .Field("Temper", &Mover::Temper)
        .Field("Steps", &Mover::Steps)
        .Field("Moods", &Mover::Moods)
        .Field("Target", &Mover::Target)
        .Field("MarkerRef", &Mover::MarkerRef)
        .Field("Points", &Mover::Points)
        .Field("Spawn", &Mover::Spawn)
        .Field("Weapon", &Mover::Weapon)
        .Operation("Poke", &Mover::Poke)
        .Operation("PokeBy", &Mover::PokeBy)
        .Operation("Aim", &Mover::Aim);
    registry.Component<Other>().Operation("Poke", &Other::Poke);
    registry.Component<Button>().Field("OnClick", &Button::OnClick);
}

inline void RemoveTestTypes(engine::TypeRegistry& registry) {
    registry.Remove<Gun>();
    registry.Remove<Tune>();
    registry.Remove<Marker>();
    registry.Remove<Mover>();
    registry.Remove<Other>();
    registry.Remove<Button>();
}

class DataTest : public testing_support::ContentTest {
  protected:
    DataTest() : ContentTest("railstrike-data-") {
        RegisterTestTypes(engine::TypeRegistry::Global());
    }
    ~DataTest() override {
        // Without this the library, a member of the base class, would be destroyed only after this
        // body, when the types are already gone from the registry.
        content_.reset();
        RemoveTestTypes(engine::TypeRegistry::Global());
    }
};

}  // namespace data_test
