/*
 * Binds the animation types to the type registry. Each asset type gets a content folder and a JSON
 * reader, and each component gets named fields and operations bound to its members.
 */
#include "engine/animation/register.hpp"

#include "engine/animation/animator.hpp"
#include "engine/animation/clip_file.hpp"
#include "engine/animation/controller_file.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& registry) {
    // Clips and controllers keep separate folders: content validation reads every
    // file of an asset type's folder as that type.
    registry.Asset<AnimationClip>("AnimationClip", "animations/clips").ReadJson(ReadAnimationClip);
    registry.Asset<AnimationController>("AnimationController", "animations/controllers")
        .ReadJson(ReadAnimationController);
    registry.Component<Animator>()
        .Field("Controller", &Animator::Controller)
        .Field("Speed", &Animator::Speed)
        .Operation("SetBoolTrue", &Animator::SetBoolTrue)
        .Operation("SetBoolFalse", &Animator::SetBoolFalse);
    // The two fields are the ones LegacyAnimation's copy constructor carries over; binding and
    // playback state stay unregistered, since every instance builds its own. Play takes the clip's
    // name, Stop takes nothing.
    registry.Component<LegacyAnimation>()
        .Field("Clips", &LegacyAnimation::Clips)
        .Field("PlayAutomatically", &LegacyAnimation::PlayAutomatically)
        .Operation("Play", &LegacyAnimation::Play)
        .Operation("Stop", &LegacyAnimation::Stop);
}

}  // namespace engine
