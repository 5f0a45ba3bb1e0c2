// The player record in the store and the money display that follows it.

#include <gmock/gmock.h>

#include <limits>

#include "progression_fixture.hpp"

namespace game_test {
namespace {

class PlayerDataTest : public ProgressionWorld {
  protected:
    PlayerDataTest() {
        PlayerDataManager::OnChangeMoneyAmount.Add(
            [this](int32_t money) { heard_.push_back(money); });
    }
    // A record with `starting` money and a HUD whose text shows the balance; the
    // first frame loads it.
    PlayerDataManager* Begin(int32_t starting = 100, bool with_hud = true) {
        engine::Object* object = Make("Player Data");
        auto* manager = object->AddComponent<PlayerDataManager>();
        manager->StartingMoney = starting;
        manager->StartingWeapons = {"pistol", "rifle"};
        if (with_hud) {
            engine::Object* label = Make("Money");
            text_ = label->AddComponent<engine::Text>();
            hud_ = Make("HUD")->AddComponent<HUDScript>();
            hud_->MoneyHUD = text_;
        }
        Step();
        return manager;
    }

    std::vector<int32_t> heard_;
    engine::Text* text_ = nullptr;
    HUDScript* hud_ = nullptr;
};

// What a load finds and leaves behind, by what the store held before.
TEST_F(PlayerDataTest, LoadTreatsOnlyAnExactNotFirstAsAnEarlierRun) {
    struct Case {
        const char* name;
        const char* first_status;  // nullptr: absent
        bool money_stored;
        int32_t stored_money;
        int32_t loaded;
        bool first_run;
    };
    const Case cases[] = {
        {"empty store", nullptr, false, 0, 100, true},
        {"NotFirst with money", "NotFirst", true, 42, 42, false},
        {"NotFirst without money", "NotFirst", false, 0, 0, false},
        {"NotFirst with a negative balance", "NotFirst", true, -20, -20, false},
        {"another case", "notfirst", true, 42, 100, true},
        {"trailing space", "NotFirst ", true, 42, 100, true},
        {"empty string", "", true, 42, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Store::DeleteAll();
        if (c.first_status) engine::Store::SetString("FirstDataStatus", c.first_status);
        if (c.money_stored) engine::Store::SetInt("Money", c.stored_money);
        world_.reset();  // first: a world restores the current one when it goes
        world_ =
            std::make_unique<engine::World>(std::make_unique<engine::FixedStepClock>(1.0 / 60));
        heard_.clear();
        PlayerDataManager* manager = Begin();
        EXPECT_EQ(manager->CurrentPlayerData().Money, c.loaded);
        EXPECT_THAT(heard_, testing::ElementsAre(c.loaded));
        EXPECT_EQ(text_->Content, std::to_string(c.loaded));
        EXPECT_EQ(engine::Store::GetString("FirstDataStatus"),
                  c.first_run ? "NotFirst" : c.first_status);
        // A later run writes nothing: "Money" stays absent when it was.
        EXPECT_EQ(engine::Store::HasKey("Money"), c.first_run || c.money_stored);
        EXPECT_EQ(engine::Store::GetInt("Money"), c.loaded);
        PlayerData data = manager->CurrentPlayerData();
        EXPECT_EQ(data.CurrentLevel, 0);
        EXPECT_EQ(data.Weapons, c.first_run ? std::vector<std::string>({"pistol", "rifle"})
                                            : std::vector<std::string>());
    }
}

TEST_F(PlayerDataTest, ChangesAreStoredAndShownAtOnceAndMayGoNegative) {
    PlayerDataManager* manager = Begin(10);
    manager->SubtractMoney(30);
    EXPECT_EQ(engine::Store::GetInt("Money"), -20);
    EXPECT_EQ(text_->Content, "-20");
    EXPECT_EQ(hud_->CurrentMoneyAmount, -20);
    manager->AddMoney(20);
    EXPECT_EQ(text_->Content, "0");
    manager->AddMoney(-5);  // any sign is accepted
    manager->SubtractMoney(-1005);
    EXPECT_EQ(text_->Content, "1000");  // no grouping separators
    EXPECT_THAT(heard_, testing::ElementsAre(10, -20, 0, -5, 1000));
    EXPECT_EQ(engine::Store::GetInt("Money"), 1000);
}

// A balance at the end of the 32-bit range stays there instead of wrapping to
// the other end.
TEST_F(PlayerDataTest, TheBalanceSaturatesAtTheEndsOfItsRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    PlayerDataManager* manager = Begin(kMax - 1);
    manager->AddMoney(5);
    EXPECT_EQ(engine::Store::GetInt("Money"), kMax);
    manager->SubtractMoney(kMin);
    EXPECT_EQ(manager->CurrentPlayerData().Money, kMax);
    manager->SubtractMoney(kMax);
    manager->SubtractMoney(kMax);
    manager->SubtractMoney(5);
    EXPECT_EQ(engine::Store::GetInt("Money"), kMin);
}

TEST_F(PlayerDataTest, WithoutADisplayLoadingAndChangesStillWork) {
    PlayerDataManager* manager = Begin(7, /*with_hud=*/false);
    manager->AddMoney(3);
    EXPECT_EQ(engine::Store::GetInt("Money"), 10);
    EXPECT_THAT(heard_, testing::ElementsAre(7, 10));
}

TEST_F(PlayerDataTest, TheDisplayLetsGoOfTheEventWhenDestroyed) {
    PlayerDataManager* manager = Begin(5);
    World().Destroy(&hud_->GetObject());
    Step();
    manager->AddMoney(1);  // would reach a destroyed display otherwise
    EXPECT_EQ(text_->Content, "5");
}

}  // namespace
}  // namespace game_test
