/*
 * Tells the type registry how audio clips are loaded and which fields and operations the audio
 * components offer by name. A clip comes either from JSON, read as a recipe and rendered to
 * samples, or from a .wav file through LoadWav.
 */
#include "engine/audio/register.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/recipe_reader.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Asset<AudioClip>("AudioClip", "sounds")
        .ReadJson([](AudioClip& clip, const Json& root, const ReadContext& context) {
            SoundRecipe recipe;
            if (!ReadSoundRecipe(root, context, recipe)) return false;
            // Reached only when the recipe read without errors, as RenderRecipe requires; on
            // failure `clip` is left as it was.
            clip = RenderRecipe(recipe);
            return true;
        })
        .LoadFile(".wav", &LoadWav);
    registry.Component<AudioSource>()
        .Field("Clip", &AudioSource::Clip)
        .Field("Volume", &AudioSource::Volume)
        .Field("Pitch", &AudioSource::Pitch)
        .Field("Loop", &AudioSource::Loop)
        .Field("PlayOnEnable", &AudioSource::PlayOnEnable)
        .Field("Spatial", &AudioSource::Spatial)
        .Field("MinDistance", &AudioSource::MinDistance)
        .Field("MaxDistance", &AudioSource::MaxDistance)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("PlayOneShot", &AudioSource::PlayOneShot);
    registry.Component<AudioListener>();
}

}  // namespace engine
