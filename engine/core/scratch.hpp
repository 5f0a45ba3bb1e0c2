#pragma once
// Reusable vectors for work that may nest: a hook run from inside the work can
// start the same work again (an OnEnabled that activates another object, inside
// the activation of the first). Each depth of nesting has a vector of its own
// that keeps its capacity, so the work allocates only the first times it reaches
// a size or a depth, never in a steady frame. Main thread only.

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

template <class T>
class ScratchVectors {
  public:
    // The vector of one depth, empty, for as long as the lease lives.
    class Lease {
      public:
        explicit Lease(ScratchVectors& owner) : owner_(owner), vector_(owner.Acquire()) {}
        ~Lease() {
            vector_.clear();
            --owner_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& operator*() { return vector_; }
        std::vector<T>* operator->() { return &vector_; }

      private:
        ScratchVectors& owner_;
        std::vector<T>& vector_;
    };

    Lease Take() { return Lease(*this); }

  private:
    std::vector<T>& Acquire() {
        // A deque: the vectors of outer depths stay where they are when it grows.
        if (depth_ == vectors_.size()) vectors_.emplace_back();
        std::vector<T>& vector = vectors_[depth_++];
        vector.clear();
        return vector;
    }

    std::deque<std::vector<T>> vectors_;
    std::size_t depth_ = 0;
};

}  // namespace engine
