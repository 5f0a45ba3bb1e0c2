#include "engine/core/object_pool.hpp"

namespace engine {

// The old scene's copies went with it. The handler is never removed: the world
// owns this system and the event, and the event goes first.
ObjectPools::ObjectPools(World& world) : world_(world) {
    world_.SceneLoaded().Add([this](Scene&) { Forget(); });
}

ObjectPools::~ObjectPools() = default;

uint64_t ObjectPools::KeyOf(const Object& object) {
    Handle handle = object.GetHandle();
    return (uint64_t{handle.index} << 32) | handle.generation;
}

Object* ObjectPools::Take(const TemplateRef& source, Vec3 position, Quat rotation) {
    Pool& pool = pools_[source.get()];
    if (!pool.source) pool.source = source;
    while (!pool.free.empty()) {
        Object* copy = pool.free.back().Get();
        pool.free.pop_back();
        if (!copy || copy->IsDestroyRequested()) continue;
        made_[KeyOf(*copy)].free = false;
        copy->transform.SetPositionAndRotation(position, rotation);
        copy->SetActive(true);
        return copy;
    }
    Object* copy = world_.Instantiate(*source, position, rotation);
    made_[KeyOf(*copy)] = {source.get(), false};
    return copy;
}

bool ObjectPools::Give(Object& copy) {
    auto found = made_.find(KeyOf(copy));
    if (found == made_.end() || found->second.free) return false;
    found->second.free = true;
    copy.SetActive(false);
    pools_[found->second.source].free.emplace_back(&copy);
    return true;
}

std::size_t ObjectPools::FreeCount(const ObjectTemplate& source) const {
    auto found = pools_.find(&source);
    return found == pools_.end() ? 0 : found->second.free.size();
}

void ObjectPools::Forget() {
    made_.clear();
    for (auto& [source, pool] : pools_)
        pool.free.clear();
}

}  // namespace engine
