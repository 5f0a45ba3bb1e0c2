/*
 * Moves objects each frame, destroys or spawns them after timed waits, and binds these components
 * to the string names scene files use. Motion is worked out in OnFrame, while the timed behaviours
 * start a routine in OnStart that waits between its steps. Spawned copies run their own
 * components, so the spawner keeps only a count of them.
 */
#include "app/demo_components.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/log.hpp"

namespace railstrike {

using engine::Time;
using engine::Vec3;

void Spinner::OnFrame() {
    GetTransform().Rotate(engine::kUp, DegreesPerSecond * Time::DeltaTime(), engine::Space::World);
}

void Bobber::OnStart() {
    origin_ = GetTransform().Position();
}

void Bobber::OnFrame() {
    if (PeriodSeconds <= 0.0f) return;
    // The height comes from the clock, not from added steps, so it can't drift: with Amplitude 0.5
    // and PeriodSeconds 2, time 0.5 gives phase pi/2 and a height of 0.5. SetPosition starts from
    // origin_, which overrides other moves of the object.
    double phase = 2.0 * std::numbers::pi * Time::Now() / PeriodSeconds;
    float height = Amplitude * static_cast<float>(std::sin(phase));
    GetTransform().SetPosition(origin_ + engine::kUp * height);
}

void Drone::OnFrame() {
    float delta = Time::DeltaTime();
    GetTransform().Translate(engine::kForward * (Speed * delta));
    if (engine::Object* part = Rotor.Get())
        part->transform.Rotate(engine::kUp, RotorDegreesPerSecond * delta);
}

void Lifetime::OnStart() {
    StartRoutine(ExpireLater());
}

engine::Routine Lifetime::ExpireLater() {
    co_await engine::WaitSeconds{Seconds};
    engine::Destroy(&GetObject());
}

void Spawner::OnStart() {
    // SpawnOne dereferences Template, so without one the loop never starts.
    if (Template) StartRoutine(SpawnRepeatedly());
}

engine::Routine Spawner::SpawnRepeatedly() {
    while (true) {
        SpawnOne();
        // The interval is read again on each pass, so a change applies from the next wait.
        co_await engine::WaitSeconds{IntervalSeconds};
    }
}

void Spawner::SpawnOne() {
    // Braces evaluate left to right, so x is drawn before the height with every compiler.
    Vec3 offset{engine::Random::Range(-Spread, Spread), engine::Random::Range(2.0f, 6.0f), 0.0f};
    engine::Quat heading = engine::FromEuler({0.0f, engine::Random::Range(0.0f, 360.0f), 0.0f});
    GetObject().GetWorld().Instantiate(*Template, GetTransform().Position() + offset, heading);
    ++spawned_;
}

}  // namespace railstrike

namespace railstrike {

void EventLogger::Log(const std::string& text) {
    ++count_;
    engine::Log::Info("\"" + GetObject().Path() + "\": " + text);
}

void RegisterDemoTypes(engine::TypeRegistry& registry) {
    registry.Component<EventLogger>().Operation("Log", &EventLogger::Log);
    registry.Component<Spinner>().Field("DegreesPerSecond", &Spinner::DegreesPerSecond);
    registry.Component<Bobber>()
        .Field("Amplitude", &Bobber::Amplitude)
        .Field("PeriodSeconds", &Bobber::PeriodSeconds);
    registry.Component<Drone>()
        .Field("Speed", &Drone::Speed)
        .Field("RotorDegreesPerSecond", &Drone::RotorDegreesPerSecond)
        .Field("Rotor", &Drone::Rotor);
    registry.Component<Lifetime>().Field("Seconds", &Lifetime::Seconds);
    registry.Component<Spawner>()
        .Field("Template", &Spawner::Template)
        .Field("IntervalSeconds", &Spawner::IntervalSeconds)
        .Field("Spread", &Spawner::Spread)
        .Operation("SpawnOne", &Spawner::SpawnOne);
}

}  // namespace railstrike
