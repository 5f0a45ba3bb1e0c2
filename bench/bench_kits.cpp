// One cut's cost against the frame it must fit in (16.7 ms at 60 frames a second).
//
// BM_SplitBox / BM_SplitSphere: the mesh cut alone, against BM_CopyMesh (copying the
// same mesh, the least any cut must do). BM_CutCharacter: a whole character cut by
// a plane through its torso and head: the meshes, the new pieces, the joints and
// the conversion to a ragdoll, in a headless world.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/kits/slicer.hpp"
#include "engine/kits/slicer_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/mesh_shapes.hpp"

namespace {

using namespace engine;

const Plane kOblique = Plane::Through({0.05f, 0.02f, 0.0f}, glm::normalize(Vec3(0.3f, 1.0f, 0.2f)));

void BM_CopyMesh(benchmark::State& state) {
    Mesh sphere = MakeSphere(0.5f, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Mesh copy = sphere;
        benchmark::DoNotOptimize(copy.positions.data());
    }
}
BENCHMARK(BM_CopyMesh)->Arg(24)->Arg(64);

void BM_SplitBox(benchmark::State& state) {
    Mesh box = MakeBox({0.4f, 0.6f, 0.25f});
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitMesh(box, kOblique));
}
BENCHMARK(BM_SplitBox);

void BM_SplitSphere(benchmark::State& state) {
    Mesh sphere = MakeSphere(0.5f, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitMesh(sphere, kOblique));
}
BENCHMARK(BM_SplitSphere)->Arg(24)->Arg(64);

Object* Part(World& world, const char* name, Object* parent, Vec3 local, Vec3 size,
             Object* joined_to) {
    Object* part = world.CreateObject(name, parent);
    part->transform.SetLocalPosition(local);
    part->AddComponent<MeshRenderer>()->Size = size;
    part->AddComponent<BoxCollider>()->Size = size;
    part->AddComponent<RigidBody>()->IsKinematic = true;
    if (joined_to) {
        auto* joint = part->AddComponent<CharacterJoint>();
        joint->ConnectedBody = joined_to->GetComponent<RigidBody>();
        joint->Anchor = {0, size.y * 0.5f, 0};
    }
    return part;
}

void BM_CutCharacter(benchmark::State& state) {
    World world(std::make_unique<FixedStepClock>(1.0 / 60.0));
    for (auto _ : state) {
        state.PauseTiming();
        Object* root = world.CreateObject("Enemy");
        Object* torso = Part(world, "Torso", root, {0, 1.2f, 0}, {0.4f, 0.6f, 0.25f}, nullptr);
        Part(world, "Head", torso, {0, 0.45f, 0}, Vec3(0.25f), torso);
        Part(world, "LeftArm", torso, {-0.28f, 0, 0}, {0.12f, 0.55f, 0.12f}, torso);
        Part(world, "RightArm", torso, {0.28f, 0, 0}, {0.12f, 0.55f, 0.12f}, torso);
        Part(world, "LeftLeg", root, {-0.12f, 0.45f, 0}, {0.14f, 0.8f, 0.14f}, torso);
        Part(world, "RightLeg", root, {0.12f, 0.45f, 0}, {0.14f, 0.8f, 0.14f}, torso);
        auto* slicer = root->AddComponent<CharacterSlicer>();
        world.RunFrames(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(slicer->Cut(Plane::Through({0.05f, 0, 0}, -kRight)));
        state.PauseTiming();
        world.Destroy(root);
        world.RunFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CutCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
