#pragma once
// Pays the player for scoring hits: every head shot and every killing limb hit
// (the hits the score pop-ups count) adds money through the scene's
// PlayerDataManager, so the balance is stored at once.

#include <cstdint>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "game/progression/player_data.hpp"

class MoneyForHits : public engine::Component {
  public:
    int32_t MoneyPerHit = 1;
    int32_t MoneyPerHeadshot = 2;
    engine::Ref<PlayerDataManager> Player;  // found when created when not set

  protected:
    void OnCreated() override;
    void OnDestroyed() override;

  private:
    void PayHit();
    void PayHeadshot();
};
