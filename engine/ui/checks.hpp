#pragma once

namespace engine {

// Validation warnings for widgets that can never work: a widget with no Canvas on
// it or above it is never drawn or tapped; a ScrollView without Content moves
// nothing. Added to SceneChecks by RegisterUiTypes.
void AddUiSceneChecks();

}  // namespace engine
