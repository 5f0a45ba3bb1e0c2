#include "game/progression/register.hpp"

#include "game/flow/execution_order.hpp"
#include "game/progression/player_data.hpp"
#include "game/progression/weapon_unlocking.hpp"

namespace {

void RegisterPlayerData(engine::TypeRegistry& registry) {
    registry.Component<PlayerDataManager>()
        .Field("StartingMoney", &PlayerDataManager::StartingMoney)
        .Field("StartingWeapons", &PlayerDataManager::StartingWeapons)
        .Operation("LoadData", &PlayerDataManager::LoadData)
        .Operation("SaveData", &PlayerDataManager::SaveData)
        .Operation("AddMoney", &PlayerDataManager::AddMoney)
        .Operation("SubtractMoney", &PlayerDataManager::SubtractMoney)
        .Operation("AddWeapon", &PlayerDataManager::AddWeapon);
    registry.Component<HUDScript>().Field("MoneyHUD", &HUDScript::MoneyHUD);
}

void RegisterWeaponUnlocking(engine::TypeRegistry& registry) {
    registry.Component<WeaponUnlocking>()
        .ExecutionOrder(FrameOrder::WeaponUnlocking)
        .Field("DefaultWeapon", &WeaponUnlocking::DefaultWeapon)
        .Field("Weapons", &WeaponUnlocking::Weapons)
        .Field("level_index", &WeaponUnlocking::level_index)
        .Field("N", &WeaponUnlocking::N)
        .Operation("TakeWeapon", &WeaponUnlocking::TakeWeapon)
        .Operation("Reject", &WeaponUnlocking::Reject);
}

}  // namespace

void RegisterProgressionTypes(engine::TypeRegistry& registry) {
    RegisterPlayerData(registry);
    RegisterWeaponUnlocking(registry);
}
