#pragma once
// Dressing of a level scene: footsteps, a fog layer that follows the character
// up and down, and a slowly turning sun.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

// A random clip of FootSteps, once on top, each time the walk puts a foot down.
// Plays on the AudioSource of its own object.
class PlayerSounds : public engine::Component {
  public:
    std::vector<engine::ClipRef> FootSteps;
    engine::Ref<engine::AudioSource> Source;

    void PlayFootStep();

  protected:
    void OnStart() override;
    void OnDestroyed() override;
};

// Keeps its object 5 units below the character (the object carrying the
// PlayerController), following the height with critically damped smoothing over
// 0.5 s of game time; x and z stay where they are.
class FogScript : public engine::Component {
  public:
    static constexpr float kDepthBelowPlayer = 5.0f;
    static constexpr float kSmoothSeconds = 0.5f;

    engine::Ref<engine::Object> Player;
    engine::Vec3 Speed{0.0f};  // the smoothing's velocity, units per second

  protected:
    void OnCreated() override;
    void OnFrame() override;
};

// Turns its object about its own z axis, 50 degrees per second of game time.
class SunRotation : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 50.0f;

  protected:
    void OnFrame() override;
};
