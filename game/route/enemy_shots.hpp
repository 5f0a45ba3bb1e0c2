#pragma once
// The shots of the enemies at the character, which the player controller counts.
// The event lives here, in the folder that listens, so that the route never
// includes the enemies folder: EnemyScript derives from EnemyShots, and
// EnemyScript::OnEnemyShot names this event. Only the standard enemy derives
// from it; the dismemberable enemy's shots have an event of their own that no
// component hears.

#include "engine/core/event.hpp"

class EnemyShots {
  public:
    // Raised at the moment of every enemy shot (or hurting punch).
    static inline engine::Event<> OnEnemyShot;
};
