#pragma once
// Which pairs of colliders touch (solid pairs) or overlap (trigger pairs), step
// after step, and which of them began or ended in the last step.
//
// Colliders are named by their registration id (fresh each time a collider joins
// the simulation, never reused) and their record slot. A pair is keyed by the two
// ids, lower first, and its kind: a pair that turns from solid to trigger ends and
// begins again. Entries and exits come out sorted by key, so their order depends
// only on the order in which colliders joined, never on addresses.
//
// Thousands of pairs persist from step to step, so the comparison goes through
// hash indices rather than sorting them all; only the few changes are sorted.
//
// Resting pairs (both sides asleep, their contacts standing as they were) are
// not reported step after step: a pair of the last step that is missing now and
// said to rest is set aside, unchanged, and costs nothing until it is reported
// again (it goes on, no entry) or the caller wakes every resting pair so that
// each must be reported again to go on.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine::detail {

struct PairCandidate {
    uint64_t key = 0;   // id_a in the high half, id_b in the low half
    uint32_t id_a = 0;  // id_a < id_b
    uint32_t id_b = 0;
    uint32_t slot_a = 0;
    uint32_t slot_b = 0;
    bool trigger = false;
    // Touching for sure (penetrating, pushed apart, or crossed by a sweep). A pair
    // that already touched stays while any contact point is left at all, so that
    // resting contacts hovering around zero distance do not flicker.
    bool deep = false;
    int touch = -1;        // where its contact points are (caller's index), -1 for none
    bool swapped = false;  // the touch names slot_b first
};

inline bool PairBefore(const PairCandidate& a, const PairCandidate& b) {
    return a.key != b.key ? a.key < b.key : a.trigger < b.trigger;
}

class PairTracker {
  public:
    // Says whether the collider in `slot` with `id` is still in the simulation.
    using Alive = std::function<bool(uint32_t slot, uint32_t id)>;
    // Says whether a pair missing this step rests (was left out on purpose).
    using Resting = std::function<bool(const PairCandidate& pair)>;

    // Orders the two sides by id.
    static PairCandidate Make(uint32_t id_0, uint32_t slot_0, uint32_t id_1, uint32_t slot_1,
                              bool trigger, bool deep, int touch);

    void Add(const PairCandidate& candidate) { candidates_.push_back(candidate); }

    // Ends the step: compares this step's candidates with the pairs of the last one
    // and the resting ones. Pairs with a collider that is no longer alive end
    // silently; missing pairs that rest (when `resting` is given) are set aside.
    void Finish(const Alive& alive, const Resting* resting, std::vector<PairCandidate>& entered,
                std::vector<PairCandidate>& exited);
    // Every resting pair must be reported at the next Finish to go on.
    void WakeResting();

    // Pairs that touch, resting ones included.
    std::size_t Count() const { return previous_.size() + resting_.size(); }
    std::size_t RestingCount() const { return resting_.size(); }
    void Clear();

  private:
    // Open addressing from (key, kind) to a position in a vector of pairs.
    class Index {
      public:
        // Empty, with room for `count` pairs.
        void Reset(std::size_t count);
        // Room for `count` pairs without allocating.
        void Reserve(std::size_t count);
        void Build(const std::vector<PairCandidate>& pairs);
        // The position of a pair like `pair` in `pairs`, or -1.
        int Find(const std::vector<PairCandidate>& pairs, const PairCandidate& pair) const;
        void Insert(const std::vector<PairCandidate>& pairs, int position);

      private:
        std::size_t Home(const PairCandidate& pair) const;
        std::vector<int> slots_;
        std::size_t mask_ = 0;
    };

    static void MergeInto(PairCandidate& merged, const PairCandidate& next);

    std::vector<PairCandidate> candidates_;
    std::vector<PairCandidate> fresh_;  // this step's candidates of no known pair, merged
    Index fresh_index_;
    std::vector<PairCandidate> previous_;
    Index previous_index_;
    std::vector<int> seen_;  // per previous pair: its place in kept_ this step, or -1
    std::vector<PairCandidate> kept_;
    // Set aside, never also in previous_; woken_ per resting pair: its place in
    // kept_ once reported again, or -1.
    std::vector<PairCandidate> resting_;
    Index resting_index_;
    std::vector<int> woken_;
};

}  // namespace engine::detail
