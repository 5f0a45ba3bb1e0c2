#pragma once
// The player's money in the progress store, set up on the very first run, and
// the HUD's money text that follows it.
//
// Store keys (kept as they are: stores written by earlier builds read the same):
//   "FirstDataStatus"  string   "NotFirst" once the first-run set-up happened
//   "Money"            integer  the balance, written through on every change

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"

// A copy of the loaded record. Weapons holds the first run's starting weapons
// and is empty after any later load; CurrentLevel is always 0 (the level reached
// has its own key).
struct PlayerData {
    int32_t Money = 0;
    std::vector<std::string> Weapons;
    int32_t CurrentLevel = 0;
};

class PlayerDataManager : public engine::Component {
  public:
    static constexpr const char* kFirstDataStatusKey = "FirstDataStatus";
    static constexpr const char* kNotFirst = "NotFirst";
    static constexpr const char* kMoneyKey = "Money";

    // Raised with the balance after every load and every change.
    static inline engine::Event<int32_t> OnChangeMoneyAmount;

    int32_t StartingMoney = 0;
    std::vector<std::string> StartingWeapons;

    PlayerData CurrentPlayerData() const { return data_; }

    // Any "FirstDataStatus" other than exactly "NotFirst" counts as a first run:
    // the balance becomes StartingMoney.
    void LoadData();
    void SaveData();
    // Amounts of any sign; the balance may go negative but saturates at the ends
    // of the 32-bit range instead of wrapping round.
    void AddMoney(int32_t amount);
    void SubtractMoney(int32_t amount);
    // Ownership lives in the weapon unlocking's per-weapon keys: nothing to add here.
    void AddWeapon(std::string weapon);

  protected:
    void OnStart() override;

  private:
    void SetMoney(int64_t money);

    PlayerData data_;
};

// Writes the balance into MoneyHUD as a plain decimal number ("-20", "0").
class HUDScript : public engine::Component {
  public:
    engine::Ref<engine::Text> MoneyHUD;
    int32_t CurrentMoneyAmount = 0;

    void ChangeMoneyAmount(int32_t money);

  protected:
    void OnCreated() override;
    void OnDestroyed() override;
};
