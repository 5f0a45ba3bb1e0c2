#pragma once
// The weapon shop: tiles of weapons with their pictures, the selected weapon's
// price and turning preview. Nothing is bought here: the price is shown only and
// the money is never touched.
//
// Two variants share one design. BetaShopScript knows which weapons are owned
// (from WeaponUnlocking) and carries the selected one when it is owned (TAKE);
// ShopScript only previews, and ignores taps on tiles set as not available.
// The tile lists are fixed when the shop is created; every showing of the shop
// selects the first tile again.

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/progression/model_preview.hpp"
#include "game/progression/shop_screens.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/weapons/weapon_controller.hpp"

class BetaShopScript;
class ShopScript;

// What both kinds of tile hold and do; `ShopT` is the shop they report to.
template <class ShopT>
class ShopTile : public engine::Component {
  public:
    WeaponRef Weapon;
    engine::Ref<ShopT> Shop;
    engine::Ref<engine::Object> SelectedBackground;
    bool Selected = false;
    bool Available = false;  // may be taken (owned)
    engine::Ref<engine::Image> WeaponPreview;
    // Shown while the tile's weapon is not available (a lock over the tile).
    engine::Ref<engine::Object> LockedMark;

    void SelectConfirmed() { Mark(true); }
    void Deselect() { Mark(false); }
    // Shows LockedMark when the tile is not available.
    void ShowAvailability();

  protected:
    void OnCreated() override;

  private:
    void Mark(bool selected);
};

class BetaShopItem : public ShopTile<BetaShopScript> {
  public:
    void Select();
};

class ShopItem : public ShopTile<ShopScript> {
  public:
    void Select();
};

class BetaShopScript : public engine::Component {
  public:
    engine::Ref<BetaShopItem> SelectedItem;
    std::vector<engine::Ref<BetaShopItem>> Items;
    engine::Ref<ModelPreview> Preview;
    engine::Ref<engine::Text> Price;
    engine::Ref<engine::Object> TakeButton;
    engine::Ref<WeaponUnlocking> Unlocking;
    engine::Ref<WeaponController> Player;  // found at creation; nothing here uses it
    engine::Ref<ShopScreens> Canvas;       // the screen switcher (UIScript)
    engine::Ref<WeaponUnlocking> Weapons;  // the same component as Unlocking

    // Needs a tile; `item` is selected even when its weapon is locked (TAKE hides).
    void SelectItem(BetaShopItem* item);
    // Carries the selected weapon (stored and equipped at once) and closes the shop.
    void TakeWeapon();

  protected:
    void OnCreated() override;
    void OnEnabled() override;
};

class ShopScript : public engine::Component {
  public:
    engine::Ref<ShopItem> SelectedItem;
    std::vector<engine::Ref<ShopItem>> Items;
    engine::Ref<ModelPreview> Preview;
    engine::Ref<engine::Text> Price;

    // A tile that is not available is ignored: the selection stays as it was.
    void SelectItem(ShopItem* item);

  protected:
    void OnCreated() override;
    void OnEnabled() override;
};

// Marks a shop button; no behaviour.
class ButtonScript : public engine::Component {};
