/*
 * Runs both weapon shops on shared templates. At creation a shop collects its tiles and finds the
 * preview stand; a tap on a tile goes through Select to the shop's SelectItem, which applies that
 * shop's own rule and leaves the common work to ShowSelection. BetaShopScript works out
 * availability from the owned weapons, whereas ShopScript relies on what each tile already holds.
 * References are tested before use, so a missing widget or partner is skipped.
 */
#include "game/progression/shop.hpp"

#include <algorithm>
#include <string>

#include "engine/core/object.hpp"

namespace {

bool Owns(const WeaponUnlocking& unlocking, const WeaponRef& weapon) {
    const auto& owned = unlocking.AvailableWeapons;
    return std::find(owned.begin(), owned.end(), weapon) != owned.end();
}

// The tiles on `root` and its active descendants, in hierarchy order.
template <class Item>
std::vector<engine::Ref<Item>> CollectTiles(engine::Object& root) {
    std::vector<engine::Ref<Item>> items;
    for (Item* item : root.GetComponentsInChildren<Item>())
        items.emplace_back(item);
    return items;
}

// Deselects every tile, selects `item`, shows its price and puts its weapon on the stand.
template <class Shop, class Item>
void ShowSelection(Shop& shop, Item& item) {
    // Clearing all tiles first, `item` included, means the highlight of the previous selection
    // goes out without having to know which tile it was. SelectConfirmed must come after this
    // loop, or it would be undone.
    for (const auto& tile : shop.Items)
        if (Item* other = tile.Get()) other->Deselect();
    shop.SelectedItem = &item;
    if (engine::Text* price = shop.Price.Get())
        price->Content = std::to_string(item.Weapon ? item.Weapon->Price : 0);
    item.SelectConfirmed();
    if (ModelPreview* preview = shop.Preview.Get()) {
        preview->TurnOn();
        preview->ChangeWeapon(item.Weapon);
    }
}

// Null for an empty list and also when the first reference no longer resolves; later tiles are not
// tried.
template <class Item>
Item* FirstTile(const std::vector<engine::Ref<Item>>& items) {
    return items.empty() ? nullptr : items.front().Get();
}

}  // namespace

template <class ShopT>
void ShopTile<ShopT>::OnCreated() {
    // A tile outside any shop keeps an empty Shop, and its Select then does nothing.
    Shop = GetObject().template GetComponentInParent<ShopT>();
    engine::Image* picture = WeaponPreview.Get();
    // Without an icon on the weapon, the picture keeps the sprite it already has.
    if (picture && Weapon && Weapon->WeaponIcon) picture->Sprite = Weapon->WeaponIcon;
    ShowAvailability();
}

template <class ShopT>
void ShopTile<ShopT>::ShowAvailability() {
    if (engine::Object* lock = LockedMark.Get()) lock->SetActive(!Available);
}

template <class ShopT>
void ShopTile<ShopT>::Mark(bool selected) {
    Selected = selected;
    if (engine::Object* highlight = SelectedBackground.Get()) highlight->SetActive(selected);
}

// The member templates are defined in this file only, so these instantiations supply the code that
// other files link against. A third kind of shop needs its own line here.
template class ShopTile<BetaShopScript>;
template class ShopTile<ShopScript>;

void BetaShopItem::Select() {
    if (BetaShopScript* shop = Shop.Get()) shop->SelectItem(this);
}

void ShopItem::Select() {
    if (ShopScript* shop = Shop.Get()) shop->SelectItem(this);
}

void BetaShopScript::OnCreated() {
    Items = CollectTiles<BetaShopItem>(GetObject());
    engine::World& world = GetObject().GetWorld();
    Unlocking = Weapons = world.FindFirst<WeaponUnlocking>();
    Preview = world.FindFirst<ModelPreview>();
    Player = world.FindFirst<WeaponController>();
    Canvas = world.FindFirst<ShopScreens>();
    const WeaponUnlocking* unlocking = Unlocking.Get();
    // Overwrites Available on each tile, so a value set in the scene has no effect in this shop.
    // Owns reads AvailableWeapons, which WeaponUnlocking fills in its own OnCreated; that has to
    // have run by now. Without a WeaponUnlocking only the first tile becomes available.
    for (const auto& tile : Items)
        if (BetaShopItem* item = tile.Get())
            item->Available = unlocking && Owns(*unlocking, item->Weapon);
    if (BetaShopItem* first = FirstTile(Items)) first->Available = true;  // whatever the store says
    for (const auto& tile : Items)
        if (BetaShopItem* item = tile.Get()) item->ShowAvailability();
    if (BetaShopItem* first = FirstTile(Items)) SelectItem(first);
}

void BetaShopScript::OnEnabled() {
    // Does nothing while Items is still empty, so being enabled before the tiles are collected is
    // harmless.
    if (BetaShopItem* first = FirstTile(Items)) SelectItem(first);
}

void BetaShopScript::SelectItem(BetaShopItem* item) {
    if (!item) return;
    ShowSelection(*this, *item);
    if (engine::Object* take = TakeButton.Get()) take->SetActive(item->Available);
}

void BetaShopScript::TakeWeapon() {
    BetaShopItem* item = SelectedItem.Get();
    if (WeaponUnlocking* weapons = Weapons.Get(); weapons && item)
        weapons->ChangeWeapon(item->Weapon);
    // The shop closes even if no tile is selected or no WeaponUnlocking exists; only the change of
    // weapon is skipped.
    if (ShopScreens* screens = Canvas.Get()) screens->CloseShop();
}

void ShopScript::OnCreated() {
    Items = CollectTiles<ShopItem>(GetObject());
    Preview = GetObject().GetWorld().FindFirst<ModelPreview>();
}

void ShopScript::OnEnabled() {
    if (ShopItem* first = FirstTile(Items)) SelectItem(first);
}

void ShopScript::SelectItem(ShopItem* item) {
    // This also applies to the first tile chosen by OnEnabled: if it is not available, the earlier
    // selection and price stay in place.
    if (!item || !item->Available) return;
    ShowSelection(*this, *item);
}
