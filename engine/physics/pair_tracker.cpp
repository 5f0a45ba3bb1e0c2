#include "engine/physics/pair_tracker.hpp"

#include <algorithm>

namespace engine::detail {
namespace {

bool SamePair(const PairCandidate& a, const PairCandidate& b) {
    return a.key == b.key && a.trigger == b.trigger;
}

// Slots for `count` pairs: a power of two, at most half full.
std::size_t SlotsFor(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2)
        capacity *= 2;
    return capacity;
}

}  // namespace

PairCandidate PairTracker::Make(uint32_t id_0, uint32_t slot_0, uint32_t id_1, uint32_t slot_1,
                                bool trigger, bool deep, int touch) {
    PairCandidate pair;
    pair.swapped = id_1 < id_0;
    pair.id_a = pair.swapped ? id_1 : id_0;
    pair.slot_a = pair.swapped ? slot_1 : slot_0;
    pair.id_b = pair.swapped ? id_0 : id_1;
    pair.slot_b = pair.swapped ? slot_0 : slot_1;
    pair.key = (uint64_t{pair.id_a} << 32) | pair.id_b;
    pair.trigger = trigger;
    pair.deep = deep;
    pair.touch = touch;
    return pair;
}

std::size_t PairTracker::Index::Home(const PairCandidate& pair) const {
    uint64_t mixed = (pair.key ^ uint64_t{pair.trigger}) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> 32) & mask_;
}

void PairTracker::Index::Reset(std::size_t count) {
    std::size_t capacity = SlotsFor(count);
    slots_.assign(capacity, -1);
    mask_ = capacity - 1;
}

void PairTracker::Index::Reserve(std::size_t count) {
    slots_.reserve(SlotsFor(count));
}

void PairTracker::Index::Build(const std::vector<PairCandidate>& pairs) {
    Reset(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        Insert(pairs, static_cast<int>(i));
}

int PairTracker::Index::Find(const std::vector<PairCandidate>& pairs,
                             const PairCandidate& pair) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = Home(pair);; at = (at + 1) & mask_) {
        int position = slots_[at];
        if (position < 0) return -1;
        if (SamePair(pairs[position], pair)) return position;
    }
}

// The caller keeps the load at one half at most, so a free slot is always found.
void PairTracker::Index::Insert(const std::vector<PairCandidate>& pairs, int position) {
    std::size_t at = Home(pairs[position]);
    while (slots_[at] >= 0)
        at = (at + 1) & mask_;
    slots_[at] = position;
}

// Several candidates may name one pair (a compound's shapes, several manifolds,
// a sweep and a manifold): keep one, deep if any was, with contact points if any had.
void PairTracker::MergeInto(PairCandidate& merged, const PairCandidate& next) {
    if (next.deep && next.touch >= 0 && (!merged.deep || merged.touch < 0)) {
        merged.touch = next.touch;
        merged.swapped = next.swapped;
    }
    merged.deep = merged.deep || next.deep;
}

// One look-up per candidate: most name a pair of the last step (or a resting one)
// and are merged into its place in kept_; only the others, few, are indexed
// among themselves.
void PairTracker::Finish(const Alive& alive, const Resting* resting,
                         std::vector<PairCandidate>& entered, std::vector<PairCandidate>& exited) {
    // Room to set aside as many pairs as ever touched at once: pairs coming to
    // rest in a warm world allocate nothing.
    if (resting_.capacity() < previous_.capacity()) {
        resting_.reserve(previous_.capacity());
        woken_.reserve(previous_.capacity());
        resting_index_.Reserve(previous_.capacity());
    }
    std::size_t first_entry = entered.size();
    seen_.assign(previous_.size(), -1);
    kept_.clear();
    fresh_.clear();
    bool fresh_indexed = false;
    bool resting_changed = false;
    for (const PairCandidate& now : candidates_) {
        int was = previous_index_.Find(previous_, now);
        int* place = was >= 0 ? &seen_[was] : nullptr;
        if (!place && !resting_.empty()) {
            // Woken up: it goes on, out of the resting set.
            int rested = resting_index_.Find(resting_, now);
            if (rested >= 0) {
                place = &woken_[rested];
                resting_changed = true;
            }
        }
        if (place) {
            if (*place >= 0) {
                MergeInto(kept_[*place], now);
            } else {
                *place = static_cast<int>(kept_.size());
                kept_.push_back(now);
            }
            continue;
        }
        if (!fresh_indexed) {
            fresh_index_.Reset(candidates_.size());
            fresh_indexed = true;
        }
        int found = fresh_index_.Find(fresh_, now);
        if (found >= 0) {
            MergeInto(fresh_[found], now);
        } else {
            fresh_.push_back(now);
            fresh_index_.Insert(fresh_, static_cast<int>(fresh_.size() - 1));
        }
    }
    // New pairs begin when touching for sure.
    for (const PairCandidate& now : fresh_) {
        if (!now.deep) continue;
        entered.push_back(now);
        kept_.push_back(now);
    }
    std::size_t first_exit = exited.size();
    std::size_t resting_before = resting_.size();
    // Leftovers of the last step: gone this step, or resting.
    for (std::size_t i = 0; i < previous_.size(); ++i) {
        const PairCandidate& old = previous_[i];
        if (seen_[i] >= 0 || !alive(old.slot_a, old.id_a) || !alive(old.slot_b, old.id_b)) continue;
        if (resting && (*resting)(old)) {
            resting_.push_back(old);
            continue;
        }
        exited.push_back(old);
    }
    if (resting_changed || resting_.size() != resting_before) {
        woken_.resize(resting_.size(), -1);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < resting_.size(); ++i)
            if (woken_[i] < 0) resting_[kept++] = resting_[i];
        resting_.resize(kept);
        woken_.assign(kept, -1);
        resting_index_.Build(resting_);
    }
    std::sort(entered.begin() + static_cast<std::ptrdiff_t>(first_entry), entered.end(),
              PairBefore);
    std::sort(exited.begin() + static_cast<std::ptrdiff_t>(first_exit), exited.end(), PairBefore);
    previous_.swap(kept_);
    previous_index_.Build(previous_);
    candidates_.clear();
}

void PairTracker::WakeResting() {
    if (resting_.empty()) return;
    previous_.insert(previous_.end(), resting_.begin(), resting_.end());
    previous_index_.Build(previous_);
    resting_.clear();
    woken_.clear();
    resting_index_.Build(resting_);
}

void PairTracker::Clear() {
    candidates_.clear();
    previous_.clear();
    previous_index_.Build(previous_);
    resting_.clear();
    woken_.clear();
    resting_index_.Build(resting_);
}

}  // namespace engine::detail
