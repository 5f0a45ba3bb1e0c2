#pragma once
// What the shop asks of the level's screen switcher (UIScript, in game/ui):
// closing the shop shows the main menu again. Declared here so that the shop
// does not depend on the interface folder, which depends on this one.

#include "engine/core/component.hpp"

class ShopScreens : public engine::Component {
  public:
    virtual void CloseShop() = 0;
};
