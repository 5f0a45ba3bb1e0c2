#pragma once
// Static events: `static inline Event<GameStatus> OnChangeGameStatus;`
//
// - Handlers run in the order they were added.
// - Removing a handler during a raise is safe; one removed before its turn is not
//   called. Handlers added during a raise wait for the next raise.
// - A handler bound to a component is skipped, and dropped, once that component
//   is destroyed, so a subscriber that forgets to remove itself does no harm.
// - Raising with no handlers does nothing.
// Events live for the whole program (they survive scene loads); tests call
// EventRegistry::ResetAll() to start from empty.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/handle.hpp"

namespace engine {

class Component;

class EventBase {
  public:
    EventBase();
    virtual ~EventBase();
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;
    virtual void Reset() = 0;
};

class EventRegistry {
  public:
    static void ResetAll();

  private:
    friend class EventBase;
    static void Add(EventBase* event);
    static void Remove(EventBase* event);
};

using HandlerId = uint64_t;

template <class... Args>
class Event final : public EventBase {
  public:
    using Function = std::function<void(Args...)>;

    HandlerId Add(Function function) { return Insert(std::move(function), Handle{}, {}); }

    // Bound to `owner`: skipped once the owner is destroyed.
    HandlerId Add(Component* owner, Function function) {
        return Insert(std::move(function), owner ? HandleOf(owner) : Handle{}, {});
    }

    template <class C>
    HandlerId Add(C* owner, void (C::*method)(Args...)) {
        Function call = [owner, method](Args... args) { (owner->*method)(args...); };
        return Insert(std::move(call), OwnerHandle(owner), KeyOf(method));
    }

    void Remove(HandlerId id) {
        if (id == 0) return;
        for (Entry& entry : entries_) {
            if (entry.id == id) {
                Drop(entry);
                return;
            }
        }
    }

    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        Handle owner_handle = OwnerHandle(owner);
        MethodKey key = KeyOf(method);
        for (Entry& entry : entries_) {
            if (entry.id != 0 && entry.owner == owner_handle && entry.method == key) {
                Drop(entry);
                return;
            }
        }
    }

    void Raise(Args... args) {
        std::size_t count = entries_.size();
        ++raising_;
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].id == 0) continue;
            if (entries_[i].owner && !HandleTable::Resolve(entries_[i].owner)) {
                Drop(entries_[i]);
                continue;
            }
            // Copy: the handler may add handlers and reallocate the list.
            Function call = entries_[i].function;
            call(args...);
        }
        if (--raising_ == 0) Compact();
    }

    std::size_t HandlerCount() const {
        std::size_t live = 0;
        for (const Entry& entry : entries_)
            if (entry.id != 0 && (!entry.owner || HandleTable::Resolve(entry.owner))) ++live;
        return live;
    }

    void Reset() override {
        if (raising_ > 0) {
            for (Entry& entry : entries_)
                Drop(entry);
        } else {
            entries_.clear();
        }
    }

  private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        HandlerId id = 0;  // 0 once removed
        Handle owner;
        MethodKey method{};
        Function function;
    };

    template <class M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey), "member pointer larger than expected");
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    template <class C>
    static Handle OwnerHandle(C* owner) {
        if constexpr (std::is_base_of_v<Component, C>) {
            return owner ? HandleOf(static_cast<const Component*>(owner)) : Handle{};
        } else {
            return Handle{};
        }
    }

    HandlerId Insert(Function function, Handle owner, MethodKey method) {
        HandlerId id = next_id_++;
        entries_.push_back(Entry{id, owner, method, std::move(function)});
        return id;
    }

    void Drop(Entry& entry) {
        entry.id = 0;
        if (raising_ == 0) Compact();
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.id == 0; });
    }

    std::vector<Entry> entries_;
    HandlerId next_id_ = 1;
    int raising_ = 0;
};

}  // namespace engine
