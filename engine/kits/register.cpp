#include "engine/kits/register.hpp"

#include "engine/kits/paths_file.hpp"
#include "engine/kits/paths_holder.hpp"

namespace engine {

void RegisterKitTypes(TypeRegistry& registry) {
    registry.Enum<PathSpace>("PathSpace",
                             {{"world", PathSpace::World}, {"local", PathSpace::Local}});
    registry.Asset<BezierPath>("BezierPath", "paths").ReadJson(ReadBezierPath);
    registry.Component<PathHolder>().Field("Path", &PathHolder::Path);
}

}  // namespace engine
