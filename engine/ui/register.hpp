#pragma once

namespace engine {

class TypeRegistry;

// The widget types for content files: Canvas, CanvasGroup, RectTransform, Image,
// Text, Button, ScrollView, GridLayout, their enumerations, and the Sprite asset
// (PNG files under content/images/); and the widgets' validation checks.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
