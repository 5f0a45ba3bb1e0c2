/*
 * Describes the render components and the mesh asset to the type registry, so that content files
 * can name them. RegisterRenderTypes is the entry point: it calls two local helpers and registers
 * the rest itself, everything going into the one registry passed in. Each field pairs a text name
 * with a member pointer, so renaming a C++ member leaves the text name as it was, and a member
 * without a line here is not described at all. Default values are not given here; they sit in the
 * component classes.
 */
#include "engine/render/register.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"

#include "engine/render/gltf_file.hpp"
#include "engine/render/mesh_file.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_codec.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/render_settings.hpp"

namespace engine {
namespace {

// The enumeration and the mesh asset go in ahead of the component whose Shape and CustomMesh
// fields refer to them.
void RegisterMeshRenderer(TypeRegistry& registry) {
    registry.Enum<MeshShape>("MeshShape", {{"Box", MeshShape::Box},
                                           {"Sphere", MeshShape::Sphere},
                                           {"Capsule", MeshShape::Capsule},
                                           {"Cylinder", MeshShape::Cylinder},
                                           {"Plane", MeshShape::Plane},
                                           {"Quad", MeshShape::Quad},
                                           {"Custom", MeshShape::Custom}});
    // Meshes come by two routes: ReadMesh takes the JSON form, while both glTF extensions share
    // LoadGltf, so a change to that loader touches .gltf and .glb alike.
    registry.Asset<Mesh>("Mesh", "meshes")
        .ReadJson(ReadMesh)
        .LoadFile(".gltf", &LoadGltf)
        .LoadFile(".glb", &LoadGltf);
    registry.Component<MeshRenderer>()
        .Field("Shape", &MeshRenderer::Shape)
        .Field("Size", &MeshRenderer::Size)
        .Field("Radius", &MeshRenderer::Radius)
        .Field("Height", &MeshRenderer::Height)
        .Field("Segments", &MeshRenderer::Segments)
        .Field("Color", &MeshRenderer::Color)
        .Field("CustomMesh", &MeshRenderer::CustomMesh);
}

void RegisterParticleEffect(TypeRegistry& registry) {
    using P = ParticleEffect;
    // Bursts and MaxParticles take their limits from the class constants, so the two cannot drift
    // apart. The burst limit bounds the work of a frame: 34 cycles of 64 bursts make at most 2176
    // to go over.
    registry.Component<ParticleEffect>()
        .Field("Duration", &P::Duration)
        .Field("Looping", &P::Looping)
        .Field("PlayOnEnable", &P::PlayOnEnable)
        .Field("DestroyWhenDone", &P::DestroyWhenDone)
        .Field("RateOverTime", &P::RateOverTime)
        .Field("Bursts", &P::Bursts, AtMost(P::kMaxBursts))
        .Field("MaxParticles", &P::MaxParticles, Within(0, P::kMaxParticles))
        .Field("StartLifetime", &P::StartLifetime)
        .Field("StartSpeed", &P::StartSpeed)
        .Field("StartSize", &P::StartSize)
        .Field("EndSize", &P::EndSize)
        .Field("LifetimeVariation", &P::LifetimeVariation)
        .Field("SpeedVariation", &P::SpeedVariation)
        .Field("SizeVariation", &P::SizeVariation)
        .Field("Spread", &P::Spread)
        .Field("EmitRadius", &P::EmitRadius)
        .Field("GravityModifier", &P::GravityModifier)
        .Field("StartColor", &P::StartColor)
        .Field("EndColor", &P::EndColor)
        .Field("RandomSeed", &P::RandomSeed)
        .Operation("Play", &P::Play)
        .Operation("Stop", &P::Stop)
        .Operation("Clear", &P::Clear)
        .Operation("Emit", &P::Emit);
}

}  // namespace

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Component<Camera>()
        .Field("FieldOfView", &Camera::FieldOfView)
        .Field("NearClipPlane", &Camera::NearClipPlane)
        .Field("FarClipPlane", &Camera::FarClipPlane)
        .Field("CullingMask", &Camera::CullingMask)
        .Field("InterfaceView", &Camera::InterfaceView);
    RegisterMeshRenderer(registry);
    RegisterParticleEffect(registry);
    registry.Component<DirectionalLight>()
        .Field("Color", &DirectionalLight::Color)
        .Field("Intensity", &DirectionalLight::Intensity);
    // FogDensity goes in without a limit, as does the light's Intensity; GatherLighting raises
    // negative values to 0 when it reads them.
    registry.Component<RenderSettings>()
        .Field("AmbientColor", &RenderSettings::AmbientColor)
        .Field("FogColor", &RenderSettings::FogColor)
        .Field("FogDensity", &RenderSettings::FogDensity)
        .Field("SkyTopColor", &RenderSettings::SkyTopColor)
        .Field("SkyHorizonColor", &RenderSettings::SkyHorizonColor);
}

}  // namespace engine
