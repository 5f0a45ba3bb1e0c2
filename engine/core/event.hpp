#pragma once
// Static events: `static inline Event<GameStatus> OnChangeGameStatus;`
//
// - Handlers run in the order they were added.
// - Removing a handler during a raise is safe; one removed before its turn is not
//   called. Handlers added during a raise wait for the next raise.
// - Raising copies nothing and allocates nothing: handlers added during a raise
//   wait in a list of their own, so the list being raised never moves.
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
        for (std::vector<Entry>* list : {&entries_, &added_}) {
            for (Entry& entry : *list) {
                if (entry.id == id) {
                    Drop(entry);
                    return;
                }
            }
        }
    }

    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        Handle owner_handle = OwnerHandle(owner);
        MethodKey key = KeyOf(method);
        for (std::vector<Entry>* list : {&entries_, &added_}) {
            for (Entry& entry : *list) {
                if (entry.id != 0 && entry.owner == owner_handle && entry.method == key) {
                    Drop(entry);
                    return;
                }
            }
        }
    }

    void Raise(Args... args) {
        std::size_t count = entries_.size();
        ++raising_;
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = entries_[i];
            if (entry.id == 0) continue;
            if (entry.owner && !HandleTable::Resolve(entry.owner)) {
                Drop(entry);
                continue;
            }
            // Called in place: nothing is added to or erased from entries_ while
            // raising, so the function stays where it is.
            entry.function(args...);
        }
        if (--raising_ == 0) Compact();
    }

    std::size_t HandlerCount() const {
        std::size_t live = 0;
        for (const std::vector<Entry>* list : {&entries_, &added_})
            for (const Entry& entry : *list)
                if (entry.id != 0 && (!entry.owner || HandleTable::Resolve(entry.owner))) ++live;
        return live;
    }

    void Reset() override {
        if (raising_ > 0) {
            for (std::vector<Entry>* list : {&entries_, &added_})
                for (Entry& entry : *list)
                    Drop(entry);
        } else {
            entries_.clear();
            added_.clear();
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
        (raising_ > 0 ? added_ : entries_).push_back(Entry{id, owner, method, std::move(function)});
        return id;
    }

    void Drop(Entry& entry) {
        entry.id = 0;
        if (raising_ == 0) Compact();
    }

    // After the outermost raise: removed handlers go, added ones join in order.
    void Compact() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.id == 0; });
        for (Entry& entry : added_)
            if (entry.id != 0) entries_.push_back(std::move(entry));
        added_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // during a raise
    HandlerId next_id_ = 1;
    int raising_ = 0;
};

}  // namespace engine
