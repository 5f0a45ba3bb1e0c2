#pragma once
// The scene of interface_view_test.cpp (see interface_view_scene.cpp).

#include "engine/core/math.hpp"
#include "engine/core/scene.hpp"

namespace engine {
class Camera;
}

namespace render_test {

constexpr int kStandLayer = 9;
constexpr engine::Color kPanel{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::Color kMainWall{0.9f, 0.1f, 0.1f, 1.0f};
constexpr engine::Color kModel{0.1f, 0.8f, 0.1f, 1.0f};

// A main camera over a red wall, a stand on layer kStandLayer with its
// interface camera (returned), and a canvas of the screen's size in pixels: a
// grey panel, a clipping viewport with the stand's view in it, and a white
// badge drawn over the view.
engine::Camera* BuildInterfaceViewScene(engine::Scene& scene, engine::Vec2 screen);

}  // namespace render_test
