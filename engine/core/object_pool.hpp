#pragma once
// Copies of templates made again and again (an impact effect on every hit)
// kept for reuse instead of being made and destroyed each time.
//
// Take() switches on a free copy, placed where asked, or makes a new one when
// none is free; Give() switches a copy off and keeps it for the next Take().
// A copy taken again is the same objects: its components are enabled again,
// not created again, so whatever must start afresh starts in OnEnabled (an
// effect that plays when enabled). Copies are roots of the active scene and
// go with it; after a scene load the pools start empty.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/world.hpp"

namespace engine {

class ObjectPools final : public EngineSystem {
  public:
    explicit ObjectPools(World& world);
    ~ObjectPools() override;
    ObjectPools(const ObjectPools&) = delete;
    ObjectPools& operator=(const ObjectPools&) = delete;

    static ObjectPools& Of(World& world) { return world.System<ObjectPools>(); }

    // An active copy of `source` at a world position and rotation.
    Object* Take(const TemplateRef& source, Vec3 position, Quat rotation);
    // As Take, with at most `max_live` copies of `source` on at once (marks left
    // on walls): past it, the copy taken longest ago is switched off and on again
    // at the new place, so it starts afresh. Copies are kept in the order taken;
    // the lists hold `max_live` from the first call on, so a steady stream of
    // takes allocates nothing.
    Object* TakeCapped(const TemplateRef& source, Vec3 position, Quat rotation,
                       std::size_t max_live);
    // Switches `copy` off and keeps it when it came from Take() and is not kept
    // already; false, with nothing done, for any other object.
    bool Give(Object& copy);
    // Copies of `source` waiting for a Take().
    std::size_t FreeCount(const ObjectTemplate& source) const;

  private:
    struct Pool {
        TemplateRef source;  // held, so that its address names no other template later
        std::vector<Ref<Object>> free;
        std::size_t cap = 0;            // TakeCapped's limit; 0 for an uncapped pool
        std::vector<Ref<Object>> live;  // capped pools: copies on, oldest first
    };
    struct Made {
        const ObjectTemplate* source = nullptr;
        bool free = false;
    };

    static uint64_t KeyOf(const Object& object);
    void Forget();

    World& world_;
    std::unordered_map<const ObjectTemplate*, Pool> pools_;
    std::unordered_map<uint64_t, Made> made_;  // every copy Take() made, by handle
};

}  // namespace engine
