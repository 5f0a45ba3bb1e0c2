/*
 * Binds the kits' types to the registry by name: an enumeration's words, an asset with its JSON
 * reader, and components with the fields and operations that can be reached by those names.
 */
#include "engine/kits/register.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/kits/blade.hpp"
#include "engine/kits/paths_file.hpp"
#include "engine/kits/paths_holder.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

void RegisterKitTypes(TypeRegistry& registry) {
    registry.Enum<PathSpace>("PathSpace",
                             {{"world", PathSpace::World}, {"local", PathSpace::Local}});
    registry.Asset<BezierPath>("BezierPath", "paths").ReadJson(ReadBezierPath);
    registry.Component<PathHolder>().Field("Path", &PathHolder::Path);
    registry.Component<Ragdoll>()
        .Field("Parts", &Ragdoll::Parts)
        .Operation("Disconnect", &Ragdoll::Disconnect)
        .Operation("EnterRagdollMode", &Ragdoll::EnterRagdollMode)
        .Operation("LeaveRagdollMode", &Ragdoll::LeaveRagdollMode);
    // ConvertToRagdoll is overloaded, so its bare address would be ambiguous; the cast picks the
    // form without arguments. The form that takes velocities and Cut are not registered here.
    registry.Component<CharacterSlicer>()
        .Field("SeparationSpeed", &CharacterSlicer::SeparationSpeed)
        .Operation("ConvertToRagdoll",
                   static_cast<void (CharacterSlicer::*)()>(&CharacterSlicer::ConvertToRagdoll));
    registry.Component<SlicingBlade>().Field("CuttingDirection", &SlicingBlade::CuttingDirection);
}

}  // namespace engine
