#pragma once
// The components that take part in one per-frame hook, kept sorted by
// (execution order, scene order).
//
// Changes while the list is being walked are safe: a removed component is
// blanked at once (so it is not called later in the same walk) and the list is
// compacted afterwards; an added one waits until the walk ends and takes part
// from the next walk on.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class HookList {
  public:
    void Add(Component& component, int order, uint64_t sequence) {
        Entry entry{order, sequence, &component};
        if (walking_) {
            pending_.push_back(entry);
            return;
        }
        entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, Before), entry);
    }

    void Remove(const Component& component, int order, uint64_t sequence) {
        Entry key{order, sequence, nullptr};
        auto found = std::lower_bound(entries_.begin(), entries_.end(), key, Before);
        if (found != entries_.end() && found->component == &component) {
            if (walking_) {
                found->component = nullptr;
                blanked_ = true;
            } else {
                entries_.erase(found);
            }
            return;
        }
        std::erase_if(pending_, [&](const Entry& e) { return e.component == &component; });
    }

    template <class F>
    void Walk(F&& call) {
        walking_ = true;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (Component* component = entries_[i].component) call(*component);
        walking_ = false;
        if (blanked_) {
            std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
            blanked_ = false;
        }
        // No longer walking: each goes straight into entries_, and pending_
        // keeps its capacity for the next walk.
        for (const Entry& e : pending_)
            Add(*e.component, e.order, e.sequence);
        pending_.clear();
    }

    std::size_t Size() const { return entries_.size() + pending_.size(); }

  private:
    struct Entry {
        int order;
        uint64_t sequence;
        Component* component;
    };
    static bool Before(const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    bool walking_ = false;
    bool blanked_ = false;
};

}  // namespace engine
