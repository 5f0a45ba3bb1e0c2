#pragma once
// Counts heap allocations: allocation_counter.cpp replaces the global operator
// new (every form) in the one executable it is linked into, so that a test or a
// benchmark can assert how many allocations a stretch of frames makes.
//
// Counts are per thread: only the thread that runs the frames is measured, so
// a library's worker thread never makes a count vary from run to run.

#include <cstdint>

namespace testing_support {

// Allocations through operator new made by the calling thread so far.
uint64_t AllocationsOnThisThread();

// Allocations made by the calling thread between construction and Count().
class AllocationScope {
  public:
    AllocationScope() : start_(AllocationsOnThisThread()) {}
    uint64_t Count() const { return AllocationsOnThisThread() - start_; }

  private:
    uint64_t start_;
};

}  // namespace testing_support
