#pragma once
// Behaviours of the demo scene. Speeds are per second of scaled time, angles in degrees.

#include <memory>

#include "engine/core/world.hpp"

namespace railstrike {

// Turns its object about the world up axis.
class Spinner : public engine::Component {
  public:
    float degrees_per_second = 45.0f;

  protected:
    void OnFrame() override;
};

// Moves its object up and down around where it stood when it started.
class Bobber : public engine::Component {
  public:
    float amplitude = 0.5f;
    float period_seconds = 2.0f;

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Vec3 origin_{0.0f};
};

// Flies forward and turns its rotor, a part of its own tree.
class Drone : public engine::Component {
  public:
    float speed = 4.0f;
    float rotor_degrees_per_second = 720.0f;
    engine::Ref<engine::Object> rotor;

  protected:
    void OnFrame() override;
};

// Destroys its object `seconds` of scaled time after it started.
class Lifetime : public engine::Component {
  public:
    float seconds = 2.5f;

  protected:
    void OnStart() override;

  private:
    engine::Routine ExpireLater();
};

// Places a copy of `drone` at a random spot near itself at once, then every
// `interval_seconds` of scaled time.
class Spawner : public engine::Component {
  public:
    std::shared_ptr<engine::ObjectTemplate> drone;
    float interval_seconds = 1.0f;
    float spread = 8.0f;  // half-width of the spawn area along x, in units

    int Spawned() const { return spawned_; }

  protected:
    void OnStart() override;

  private:
    engine::Routine SpawnRepeatedly();
    void SpawnOne();

    int spawned_ = 0;
};

}  // namespace railstrike
