#pragma once

#include "engine/data/type_registry.hpp"

// The boot component and the ad manager, for scene files.
void RegisterServiceTypes(engine::TypeRegistry& registry);

// Connects the services to the game flow: the interstitial trigger of the game
// manager, the start-up reports of GameSettings and the level reports. Call it
// after the flow's statics are reset, before GameSettings::OnStartup.
void InstallServiceHooks();
