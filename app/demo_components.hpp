#pragma once
// Behaviours of the demo scene. Speeds are per second of scaled time, angles in degrees.

#include <memory>
#include <string>

#include "engine/core/world.hpp"

namespace engine {
class TypeRegistry;
}

namespace railstrike {

// Turns its object about the world up axis.
class Spinner : public engine::Component {
  public:
    float DegreesPerSecond = 45.0f;

  protected:
    void OnFrame() override;
};

// Moves its object up and down around where it stood when it started.
class Bobber : public engine::Component {
  public:
    float Amplitude = 0.5f;
    float PeriodSeconds = 2.0f;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Vec3 origin_{0.0f};
};

// Flies forward and turns its rotor, a part of its own tree.
class Drone : public engine::Component {
  public:
    float Speed = 4.0f;
    float RotorDegreesPerSecond = 720.0f;
    engine::Ref<engine::Object> Rotor;

  protected:
    void OnFrame() override;
};

// Destroys its object `seconds` of scaled time after it started.
class Lifetime : public engine::Component {
  public:
    float Seconds = 2.5f;

  protected:
    void OnStart() override;

  private:
    engine::Routine ExpireLater();
};

// Places a copy of `Template` at a random spot near itself at once, then every
// `IntervalSeconds` of scaled time.
class Spawner : public engine::Component {
  public:
    engine::TemplateRef Template;
    float IntervalSeconds = 1.0f;
    float Spread = 8.0f;  // half-width of the spawn area along x, in units

    int Spawned() const { return spawned_; }
    // One more copy now, besides the timed ones (a named operation).
    void SpawnOne();

  protected:
    void OnStart() override;

  private:
    engine::Routine SpawnRepeatedly();

    int spawned_ = 0;
};

// Writes what animation events (or buttons) tell it to the log, and counts them:
// a way to see a clip's events fire in a sandbox.
class EventLogger : public engine::Component {
  public:
    void Log(const std::string& text);
    int Count() const { return count_; }

  private:
    int count_ = 0;
};

// Makes these types usable from scene files.
void RegisterDemoTypes(engine::TypeRegistry& registry);

}  // namespace railstrike
