/*
 * Reuses template copies by switching them off and on instead of destroying them. Each copy made
 * is recorded under its handle with its template and whether it is free, which is how Give() finds
 * the right pool and refuses strangers and repeats. The lists hold references that can go null, so
 * takes check them before use.
 */
#include "engine/core/object_pool.hpp"

#include <vector>

namespace engine {

// The old scene's copies went with it. The handler is never removed: the world
// owns this system and the event, and the event goes first.
ObjectPools::ObjectPools(World& world) : world_(world) {
    world_.SceneLoaded().Add([this](Scene&) { Forget(); });
}

ObjectPools::~ObjectPools() = default;

uint64_t ObjectPools::KeyOf(const Object& object) {
    Handle handle = object.GetHandle();
    // Index 3 with generation 2 gives 0x300000002; the same index under a new generation is
    // another key.
    return (uint64_t{handle.index} << 32) | handle.generation;
}

Object* ObjectPools::Take(const TemplateRef& source, Vec3 position, Quat rotation) {
    Pool& pool = pools_[source.get()];
    if (!pool.source) pool.source = source;
    while (!pool.free.empty()) {
        Object* copy = pool.free.back().Get();
        pool.free.pop_back();
        // Copies destroyed while waiting are dropped here, and the search goes on.
        if (!copy || copy->IsDestroyRequested()) continue;
        made_[KeyOf(*copy)].free = false;
        // Placed before it is switched on, so code run by enabling sees the new place.
        copy->transform.SetPositionAndRotation(position, rotation);
        copy->SetActive(true);
        return copy;
    }
    Object* copy = world_.Instantiate(*source, position, rotation);
    made_[KeyOf(*copy)] = {source.get(), false};
    return copy;
}

Object* ObjectPools::TakeCapped(const TemplateRef& source, Vec3 position, Quat rotation,
                                std::size_t max_live) {
    Pool& pool = pools_[source.get()];
    if (!pool.source) pool.source = source;
    if (pool.cap != max_live) {
        pool.cap = max_live;
        pool.live.reserve(max_live + 1);
        pool.free.reserve(max_live + 1);
    }
    // Copies destroyed with their scene part (or by hand) are no longer on.
    std::erase_if(pool.live, [](const Ref<Object>& kept) {
        Object* copy = kept.Get();
        return !copy || copy->IsDestroyRequested();
    });
    Object* copy = nullptr;
    if (pool.free.empty() && max_live > 0 && pool.live.size() >= max_live) {
        // Not null: the sweep above removed dead entries. With a limit of 2 and A, B on, A moves
        // and the order becomes B, A.
        copy = pool.live.front().Get();
        pool.live.erase(pool.live.begin());
        copy->SetActive(false);
        copy->transform.SetPositionAndRotation(position, rotation);
        copy->SetActive(true);
    } else {
        copy = Take(source, position, rotation);
    }
    pool.live.emplace_back(copy);
    return copy;
}

bool ObjectPools::Give(Object& copy) {
    auto found = made_.find(KeyOf(copy));
    if (found == made_.end() || found->second.free) return false;
    // Marked before switching off, so a nested Give() of this copy returns false.
    found->second.free = true;
    copy.SetActive(false);
    Pool& pool = pools_[found->second.source];
    pool.free.emplace_back(&copy);
    if (pool.cap > 0)
        std::erase_if(pool.live, [&copy](const Ref<Object>& kept) { return kept.Get() == &copy; });
    return true;
}

std::size_t ObjectPools::FreeCount(const ObjectTemplate& source) const {
    auto found = pools_.find(&source);
    return found == pools_.end() ? 0 : found->second.free.size();
}

void ObjectPools::Forget() {
    made_.clear();
    for (auto& [source, pool] : pools_) {
        // Only the lists empty; each pool keeps its template and limit.
        pool.free.clear();
        pool.live.clear();
    }
}

}  // namespace engine
