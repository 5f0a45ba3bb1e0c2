#include "app/demo_components.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"

namespace railstrike {

using engine::Time;
using engine::Vec3;

void Spinner::OnFrame() {
    GetTransform().Rotate(engine::kUp, degrees_per_second * Time::DeltaTime(),
                          engine::Space::World);
}

void Bobber::OnStart() {
    origin_ = GetTransform().Position();
}

void Bobber::OnFrame() {
    if (period_seconds <= 0.0f) return;
    double phase = 2.0 * std::numbers::pi * Time::Now() / period_seconds;
    float height = amplitude * static_cast<float>(std::sin(phase));
    GetTransform().SetPosition(origin_ + engine::kUp * height);
}

void Drone::OnFrame() {
    float delta = Time::DeltaTime();
    GetTransform().Translate(engine::kForward * (speed * delta));
    if (engine::Object* part = rotor.Get())
        part->transform.Rotate(engine::kUp, rotor_degrees_per_second * delta);
}

void Lifetime::OnStart() {
    StartRoutine(ExpireLater());
}

engine::Routine Lifetime::ExpireLater() {
    co_await engine::WaitSeconds{seconds};
    engine::Destroy(&GetObject());
}

void Spawner::OnStart() {
    if (drone) StartRoutine(SpawnRepeatedly());
}

engine::Routine Spawner::SpawnRepeatedly() {
    while (true) {
        SpawnOne();
        co_await engine::WaitSeconds{interval_seconds};
    }
}

void Spawner::SpawnOne() {
    Vec3 offset{engine::Random::Range(-spread, spread), engine::Random::Range(2.0f, 6.0f), 0.0f};
    engine::Quat heading = engine::FromEuler({0.0f, engine::Random::Range(0.0f, 360.0f), 0.0f});
    GetObject().GetWorld().Instantiate(*drone, GetTransform().Position() + offset, heading);
    ++spawned_;
}

}  // namespace railstrike
