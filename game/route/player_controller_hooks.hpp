#pragma once

// The player's controller, as the route and the movement see it.
class PlayerControllerHooks {
  public:
    virtual ~PlayerControllerHooks() = default;
    virtual void PlayerStopped() = 0;
};
