/*
 * Describes the progression components to the engine's type registry, tying text names to member
 * pointers so that scene files can set fields and call operations by name.
 * RegisterProgressionTypes is the only function visible outside; it hands the same registry to one
 * helper per area. The strings are the contract with scene files: a C++ member can be renamed as
 * long as its string stays the same, while changing a string breaks the scenes that use it.
 */
#include "game/progression/register.hpp"

#include "game/flow/execution_order.hpp"
#include "game/progression/model_preview.hpp"
#include "game/progression/player_data.hpp"
#include "game/progression/save_progress_window.hpp"
#include "game/progression/shop.hpp"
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
    // The order matters because OnStart equips the stored weapon through the weapon controller and
    // must do so before that controller starts. AvailableWeapons and CurrentPercentage have no
    // entry: they are rebuilt from the store in each level scene, so a value set in a scene file
    // would not be the real state.
    registry.Component<WeaponUnlocking>()
        .ExecutionOrder(FrameOrder::WeaponUnlocking)
        .Field("DefaultWeapon", &WeaponUnlocking::DefaultWeapon)
        .Field("Weapons", &WeaponUnlocking::Weapons)
        .Field("level_index", &WeaponUnlocking::level_index)
        .Field("N", &WeaponUnlocking::N)
        .Operation("TakeWeapon", &WeaponUnlocking::TakeWeapon)
        .Operation("Reject", &WeaponUnlocking::Reject);
}

void RegisterWindow(engine::TypeRegistry& registry) {
    registry.Component<ModelPreview>()
        .Field("Weapon", &ModelPreview::Weapon)
        .Field("WeaponContainer", &ModelPreview::WeaponContainer)
        .Field("RotationSpeed", &ModelPreview::RotationSpeed)
        .Operation("TurnOn", &ModelPreview::TurnOn)
        .Operation("TurnOff", &ModelPreview::TurnOff);
    registry.Component<WeaponOfferScript>()
        .Field("Delay", &WeaponOfferScript::Delay)
        .Field("Image", &WeaponOfferScript::Image)
        .Field("YesButton", &WeaponOfferScript::YesButton)
        .Field("NoButton", &WeaponOfferScript::NoButton)
        .Field("Weapon", &WeaponOfferScript::Weapon)
        .Field("Preview", &WeaponOfferScript::Preview);
    using W = SaveProgressWindow;
    // Preview, Weapons and Levels are left out on purpose: OnCreated looks them up in the world
    // and would overwrite whatever a scene had set.
    registry.Component<SaveProgressWindow>()
        .Field("Delay", &W::Delay)
        .Field("GunPreview", &W::GunPreview)
        .Field("TakeButton", &W::TakeButton)
        .Field("RejectButton", &W::RejectButton)
        .Field("NextButton", &W::NextButton)
        .Field("Sun", &W::Sun)
        .Field("Progress", &W::Progress)
        .Field("ProgressBar", &W::ProgressBar)
        .Field("Percentage", &W::Percentage)
        .Operation("ShowButton", &W::ShowButton)
        .Operation("TakeWeapon", &W::TakeWeapon)
        .Operation("RejectWeapon", &W::RejectWeapon);
}

// Serves both tile types, which share their fields through ShopTile but define Select separately.
// For an inherited member, &Item::Weapon has the type of a pointer into the ShopTile base, so
// Field and Operation have to accept members of a base class of Item.
template <class Item>
void RegisterTile(engine::TypeRegistry& registry) {
    registry.Component<Item>()
        .Field("Weapon", &Item::Weapon)
        .Field("SelectedBackground", &Item::SelectedBackground)
        .Field("Available", &Item::Available)
        .Field("WeaponPreview", &Item::WeaponPreview)
        .Field("LockedMark", &Item::LockedMark)
        .Operation("Select", &Item::Select)
        .Operation("SelectConfirmed", &Item::SelectConfirmed)
        .Operation("Deselect", &Item::Deselect);
}

void RegisterShop(engine::TypeRegistry& registry) {
    RegisterTile<BetaShopItem>(registry);
    RegisterTile<ShopItem>(registry);
    // SelectItem takes a tile and is not registered; a tap reaches it through the tile's own
    // Select operation, which passes the tile along.
    registry.Component<BetaShopScript>()
        .Field("Price", &BetaShopScript::Price)
        .Field("TakeButton", &BetaShopScript::TakeButton)
        .Operation("TakeWeapon", &BetaShopScript::TakeWeapon);
    registry.Component<ShopScript>().Field("Price", &ShopScript::Price);
    registry.Component<ButtonScript>();
}

}  // namespace

void RegisterProgressionTypes(engine::TypeRegistry& registry) {
    RegisterPlayerData(registry);
    RegisterWeaponUnlocking(registry);
    RegisterWindow(registry);
    RegisterShop(registry);
}
