#pragma once

namespace engine {

class TypeRegistry;

// The widget types for content files: Canvas, CanvasGroup, RectTransform, Image,
// Text, Button, ScrollView, GridLayout, CameraView, their enumerations, and the Sprite asset
// (PNG files under content/images/); and the widgets' validation checks.
void RegisterUiTypes(TypeRegistry& registry);
// The Sprite asset alone, for the types that name pictures outside a widget
// (a weapon's shop picture); RegisterUiTypes registers it too.
void RegisterSpriteAsset(TypeRegistry& registry);

}  // namespace engine
