#pragma once
// The player's controller, as the route and the movement see it: a stand-in can
// take its place in a route built without weapons.
class PlayerControllerHooks {
  public:
    virtual ~PlayerControllerHooks() = default;
    virtual void PlayerStopped() = 0;
};
