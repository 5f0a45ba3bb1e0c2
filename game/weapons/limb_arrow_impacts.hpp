#pragma once
// Arrow impacts on enemy limbs, which the arrow sounds play. The event lives
// here, in the folder that listens, so that the weapons never include the enemies
// folder: EnemyLimb derives from LimbArrowImpacts, and EnemyLimb::OnArrowImpact
// names this event. Nothing raises it yet.

#include "engine/core/event.hpp"

class LimbArrowImpacts {
  public:
    static inline engine::Event<> OnArrowImpact;
};
