/*
 * Maps small index and generation pairs to raw pointers, so a holder can ask whether its target
 * still exists without touching it. Acquire fills a slot, Release empties it and raises its
 * generation, and Resolve hands out the pointer only while the generations agree. The table does
 * not own the targets. The active clone context is kept separately, one per thread.
 */
#include "engine/core/handle.hpp"

#include <vector>

namespace engine {
namespace {

struct Slot {
    void* target = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: it is the null handle
    std::vector<uint32_t> free;
    std::size_t live = 0;
};

Table& GetTable() {
    static Table table;
    return table;
}

thread_local CloneContext* active_clone_context = nullptr;

}  // namespace

Handle HandleTable::Acquire(void* target) {
    Table& table = GetTable();
    uint32_t index;
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
    } else {
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    table.slots[index].target = target;
    ++table.live;
    // The first handle is {1, 1}. Once released, slot 1 is at generation 2, so its next owner gets
    // {1, 2} and the old handle no longer resolves.
    return {index, table.slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    Table& table = GetTable();
    if (!handle || handle.index >= table.slots.size()) return;
    Slot& slot = table.slots[handle.index];
    // A second Release of the same handle stops here; otherwise the index would enter the free
    // list twice and two owners would share a slot.
    if (slot.generation != handle.generation || !slot.target) return;
    slot.target = nullptr;
    // Generation 0 is never handed out, so a wrapped counter skips it.
    if (++slot.generation == 0) slot.generation = 1;
    table.free.push_back(handle.index);
    --table.live;
}

void* HandleTable::Resolve(Handle handle) {
    Table& table = GetTable();
    if (handle.index == 0 || handle.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[handle.index];
    return slot.generation == handle.generation ? slot.target : nullptr;
}

std::size_t HandleTable::LiveCount() {
    return GetTable().live;
}

CloneContext* CloneContext::Active() {
    return active_clone_context;
}

void CloneContext::SetActive(CloneContext* context) {
    active_clone_context = context;
}

}  // namespace engine
