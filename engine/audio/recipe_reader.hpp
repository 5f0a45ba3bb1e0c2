#pragma once
// Reading a sound recipe from its JSON file (the format is described in
// sound_recipe.hpp). Every problem is reported at its JSON pointer; unknown keys
// are errors with the nearest known name suggested.

#include "engine/audio/sound_recipe.hpp"
#include "engine/data/read_context.hpp"

namespace engine {

// Fills `recipe` from the file's root object. False when any problem was an error.
bool ReadSoundRecipe(const Json& root, const ReadContext& context, SoundRecipe& recipe);

}  // namespace engine
