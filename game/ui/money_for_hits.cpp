/*
 * Listens to the two static hit events of the enemy limbs and turns each into a payment, for as
 * long as the component exists.
 */
#include "game/ui/money_for_hits.hpp"

#include "game/enemies/enemy_limb.hpp"

void MoneyForHits::OnCreated() {
    if (!Player) Player = GetObject().GetWorld().FindFirst<PlayerDataManager>();
    EnemyLimb::OnLimbHit.Add(this, &MoneyForHits::PayHit);
    EnemyLimb::OnHeadshot.Add(this, &MoneyForHits::PayHeadshot);
}

// The events outlive this component, so each subscription made at creation is taken back here.
void MoneyForHits::OnDestroyed() {
    EnemyLimb::OnLimbHit.Remove(this, &MoneyForHits::PayHit);
    EnemyLimb::OnHeadshot.Remove(this, &MoneyForHits::PayHeadshot);
}

void MoneyForHits::PayHit() {
    if (PlayerDataManager* player = Player.Get()) player->AddMoney(MoneyPerHit);
}

void MoneyForHits::PayHeadshot() {
    if (PlayerDataManager* player = Player.Get()) player->AddMoney(MoneyPerHeadshot);
}
