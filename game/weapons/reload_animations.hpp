#pragma once
// The reload state of the crossbow and bow animations, which is what the weapon
// controller reads before every arrow shot: an arrow weapon fires only from an
// animation that is not reloading. The animation behaviour that sets it belongs
// to the weapon animations.

#include "engine/core/component.hpp"

class CrossbowAnimation : public engine::Component {
  public:
    bool Reloading = false;
};

class BowAnimation : public engine::Component {
  public:
    bool Reloading = false;
};
