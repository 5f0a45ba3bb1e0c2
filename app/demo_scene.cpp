/*
 * Assembles a scene from objects and components and wraps the builder in a SceneSource for the
 * engine to call. Component settings are filled in while the scene is not yet live. The drone
 * template belongs to the same world as the scene, and the spawner holds it.
 */
#include "app/demo_scene.hpp"

#include "app/demo_components.hpp"

namespace railstrike {
namespace {

using engine::Object;
using engine::Vec3;

std::shared_ptr<engine::ObjectTemplate> MakeDroneTemplate(engine::World& world) {
    auto tmpl = world.CreateTemplate("Drone");
    Object& body = tmpl->Root();
    Object* rotor = tmpl->CreateObject("Rotor", &body);
    rotor->transform.SetLocalPosition({0.0f, 0.4f, 0.0f});
    auto* drone = body.AddComponent<Drone>();
    drone->Rotor = rotor;  // copies point at their own rotor
    // With a copy every second and 2.5 seconds of life, two or three drones are alive at once
    // after the first two seconds.
    body.AddComponent<Lifetime>()->Seconds = 2.5f;
    return tmpl;
}

void AddTurntable(engine::Scene& scene) {
    Object* turntable = scene.CreateObject("Turntable");
    turntable->AddComponent<Spinner>()->DegreesPerSecond = 30.0f;
    // As a child set 3 units off the axis, the arm circles once in 360 / 30 = 12 seconds.
    Object* arm = scene.CreateObject("Arm", turntable);
    arm->transform.SetLocalPosition({3.0f, 0.5f, 0.0f});
}

void AddBeacons(engine::Scene& scene) {
    for (int i = 0; i < 3; ++i) {
        Object* beacon = scene.CreateObject("Beacon " + std::to_string(i + 1));
        beacon->transform.SetLocalPosition({-6.0f + 6.0f * static_cast<float>(i), 1.0f, 10.0f});
        auto* bobber = beacon->AddComponent<Bobber>();
        // The periods are 1.5, 2 and 2.5 seconds, so the beacons at x -6, 0 and 6 move out of
        // step.
        bobber->PeriodSeconds = 1.5f + 0.5f * static_cast<float>(i);
    }
}

}  // namespace

bool BuildDemoScene(engine::Scene& scene, engine::Problems& /*problems*/) {
    scene.CreateObject("Ground")->transform.SetLocalScale({40.0f, 1.0f, 40.0f});
    AddTurntable(scene);
    AddBeacons(scene);
    Object* spawner = scene.CreateObject("Spawner");
    spawner->transform.SetLocalPosition({0.0f, 0.0f, 20.0f});
    auto* spawn = spawner->AddComponent<Spawner>();
    spawn->Template = MakeDroneTemplate(scene.GetWorld());
    spawn->IntervalSeconds = 1.0f;
    return true;
}

engine::SceneSource DemoSceneSource() {
    return {"Demo", "", BuildDemoScene};
}

}  // namespace railstrike
