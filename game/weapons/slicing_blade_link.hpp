#pragma once
// What a slicing arrow needs of the blade it carries: a cutting direction. The
// character-slicing kit's blade takes the cutting itself; this is the one call
// the arrow makes into it.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

class CuttingBlade : public engine::Component {
  public:
    virtual void SetCuttingDirection(engine::Vec3 direction) = 0;
};
