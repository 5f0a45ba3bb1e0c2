#pragma once
// The demo scene, built in code: a spinning turntable, bobbing beacons and a
// spawner that places a drone from an object template every second of scaled
// time; each drone destroys itself after its lifetime.

#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace railstrike {

// Fills `scene` (not yet live); a SceneSource build function.
bool BuildDemoScene(engine::Scene& scene, engine::Problems& problems);

engine::SceneSource DemoSceneSource();

}  // namespace railstrike
