#pragma once

// Validation warnings for interface set-ups that load but never work: a UI
// button without the Button it binds to, a visibility button or status rule with
// no target, a level strip with fewer than five circles, a level of the build
// list without its name. Added to SceneChecks by RegisterGameUiTypes.
void AddGameUiSceneChecks();
