#pragma once
// The audio folder's types in the registry: AudioClip assets (content/sounds/,
// synthesis recipes as .json and WAV files), AudioSource and AudioListener.

namespace engine {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace engine
