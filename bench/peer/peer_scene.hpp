#pragma once
// The scene of the peer comparison, shared with bench/peer/falling_boxes.gd
// (which writes the same numbers): 300 boxes of 1 m in three layers of a
// 10 x 10 grid, 1.5 m apart, falling from 2, 3.5 and 5 m on a 60 m plane,
// stepped 1,000 times at 50 Hz: the layers land on one another, as in a pile.

namespace peer {

inline constexpr int kBoxes = 300;
inline constexpr int kSteps = 1000;
inline constexpr float kStep = 0.02f;  // seconds: 50 steps a second
inline constexpr float kBoxSize = 1.0f;
inline constexpr float kPlaneSize = 60.0f;

struct Start {
    float x, y, z;
};

inline Start BoxStart(int i) {
    int layer = i / 100;
    int row = (i / 10) % 10;
    int column = i % 10;
    return {(static_cast<float>(column) - 4.5f) * 1.5f, 2.0f + static_cast<float>(layer) * 1.5f,
            (static_cast<float>(row) - 4.5f) * 1.5f};
}

}  // namespace peer
