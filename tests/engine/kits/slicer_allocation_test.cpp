// Cutting a mesh allocates a handful of arrays, however many triangles it has:
// a cut happens in the frame an arrow strikes, and an allocation per triangle or
// per crossed edge made a dense model's cut cost thousands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "engine/kits/slicer_mesh.hpp"
#include "engine/render/mesh_shapes.hpp"

namespace engine {
namespace {

struct Cut {
    std::string what;
    Mesh coarse;
    Mesh dense;
    Plane plane;
};

TEST(SliceAllocationTest, ACutAllocatesTheSameFewArraysWhateverTheMeshSize) {
    const std::vector<Cut> cuts{
        {"capsule across its axis", MakeCapsule(0.2f, 1.0f, 12), MakeCapsule(0.2f, 1.0f, 96),
         Plane::Through({0.0f, 0.1f, 0.0f}, kUp)},
        {"sphere, oblique and off the centre", MakeSphere(0.5f, 12), MakeSphere(0.5f, 96),
         Plane::Through({0.1f, 0.05f, 0.0f}, glm::normalize(Vec3{0.3f, 1.0f, 0.2f}))},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        auto allocations = [&](const Mesh& mesh) {
            testing_support::AllocationScope scope;
            MeshHalves halves = SplitMesh(mesh, cut.plane);
            const uint64_t count = scope.Count();
            EXPECT_FALSE(halves.above.Empty());
            EXPECT_FALSE(halves.below.Empty());
            return count;
        };
        const uint64_t coarse = allocations(cut.coarse);
        const uint64_t dense = allocations(cut.dense);
        // Two sides of four vertex arrays and a lookup each, the distances, the
        // cut loops: about twenty, and none more for a mesh 64 times as dense.
        EXPECT_LE(coarse, 30u);
        EXPECT_EQ(dense, coarse);
    }
}

}  // namespace
}  // namespace engine
