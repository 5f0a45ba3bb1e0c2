/*
 * Keeps the player's balance in memory and in the store, and tells listeners about it. Both
 * AddMoney and SubtractMoney go through SetMoney, which limits, saves and then announces the new
 * value; HUDScript listens and rewrites its text.
 */
#include "game/progression/player_data.hpp"

#include <algorithm>
#include <limits>

#include "engine/storage/store.hpp"

void PlayerDataManager::OnStart() {
    LoadData();
}

void PlayerDataManager::LoadData() {
    data_ = PlayerData{};
    if (engine::Store::GetString(kFirstDataStatusKey) == kNotFirst) {
        data_.Money = engine::Store::GetInt(kMoneyKey);
    } else {
        data_.Money = StartingMoney;
        data_.Weapons = StartingWeapons;
        // Marks the set-up as done, so the next load reads the saved balance instead of granting
        // StartingMoney again.
        engine::Store::SetString(kFirstDataStatusKey, kNotFirst);
        SaveData();
    }
    OnChangeMoneyAmount.Raise(data_.Money);
}

void PlayerDataManager::SaveData() {
    engine::Store::SetInt(kMoneyKey, data_.Money);
}

void PlayerDataManager::AddMoney(int32_t amount) {
    // Widened before adding: 2147483647 plus 1 would overflow 32 bits, but here it reaches the
    // clamp and stays at 2147483647.
    SetMoney(static_cast<int64_t>(data_.Money) + amount);
}

void PlayerDataManager::SubtractMoney(int32_t amount) {
    SetMoney(static_cast<int64_t>(data_.Money) - amount);
}

void PlayerDataManager::AddWeapon(std::string /*weapon*/) {}

void PlayerDataManager::SetMoney(int64_t money) {
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    data_.Money = static_cast<int32_t>(std::clamp(money, kLowest, kHighest));
    SaveData();
    OnChangeMoneyAmount.Raise(data_.Money);
}

void HUDScript::OnCreated() {
    // Subscribes on creation, ahead of scene start, so the balance raised by LoadData in OnStart
    // reaches the text.
    PlayerDataManager::OnChangeMoneyAmount.Add(this, &HUDScript::ChangeMoneyAmount);
}

void HUDScript::OnDestroyed() {
    PlayerDataManager::OnChangeMoneyAmount.Remove(this, &HUDScript::ChangeMoneyAmount);
}

void HUDScript::ChangeMoneyAmount(int32_t money) {
    CurrentMoneyAmount = money;
    if (engine::Text* text = MoneyHUD.Get()) text->Content = std::to_string(money);
}
