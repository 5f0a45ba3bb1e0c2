#pragma once

namespace engine {
class TypeRegistry;
}

// The level strip, the settings window, the UI buttons and the menu and
// heads-up display rules, for scene files. Needs the flow and widget types.
void RegisterGameUiTypes(engine::TypeRegistry& registry);
