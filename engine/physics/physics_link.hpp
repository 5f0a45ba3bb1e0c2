#pragma once
// A physics component's place in its physics world: which world, which record.
// Copies (object templates, instantiation) start unlinked, so a copy never
// claims the original's record.

#include <cstdint>

namespace engine {

class PhysicsWorld;

namespace detail {

inline constexpr uint32_t kNoSlot = ~0u;

struct PhysicsState;

struct PhysicsLink {
    PhysicsWorld* world = nullptr;
    uint32_t slot = kNoSlot;

    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) = delete;

    bool Linked() const { return world != nullptr; }
    void Clear() {
        world = nullptr;
        slot = kNoSlot;
    }
};

}  // namespace detail
}  // namespace engine
