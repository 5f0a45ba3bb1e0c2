// The end-of-level window's weapon offer and the shop, played through a run as
// the window plays it, on a real store across level loads: a bar that becomes
// full on a win offers the next weapon; TAKE gives it and the next level's shop
// shows it owned and carried; NO, THANKS (only after the delay) moves the offer
// on; with every weapon owned only NEXT shows.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/exit_codes.hpp"
#include "app/session.hpp"
#include "engine/core/object.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/model_preview.hpp"
#include "game/progression/shop.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "session_taps.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

using testing_support::TempFolder;

const std::vector<std::string> kRoster = {"rifle",        "crossbow", "bow", "slicer",
                                          "disc_thrower", "revolver", "smg"};

class WeaponOfferTest : public testing::Test {
  protected:
    WeaponOfferTest() {
        options_.headless = true;
        options_.content = RAILSTRIKE_CONTENT;
        options_.level = 1;
        options_.seed = 3;
        options_.frames = 12000;
        options_.autostart = true;
        options_.autoplay = true;
        options_.data_dir = folder_.Path() / "data";
    }

    // What an earlier day of play left: levels 1 to 3 played, the bar at 75 %,
    // so that winning level 1 again fills it.
    void SeedStore(const std::vector<std::string>& owned = {}, const std::string& carried = "") {
        std::filesystem::create_directories(options_.data_dir);
        auto store = engine::KeyValueStore::Open(options_.data_dir / "progress.db");
        store->SetFloat("CurrentPercentage", 75.0f);
        store->SetInt("LastLevel", 2);
        for (const std::string& id : owned)
            store->SetString(id, "available");
        if (!carried.empty()) store->SetString("DefaultWeapon", carried);
    }

    // Hidden objects too: the root by name, then the path below it.
    engine::Object* Find(Session& session, const std::string& path) {
        std::size_t slash = path.find('/');
        engine::Object* root = session.World().FindObject(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->FindChild(path.substr(slash + 1));
    }
    bool Shown(Session& session, const std::string& path) {
        engine::Object* object = Find(session, path);
        EXPECT_NE(object, nullptr) << path;
        return object && object->ActiveInHierarchy();
    }

    void Tap(Session& session, const std::string& path) {
        testing_support::TapWidget(session, Find(session, path), path);
    }

    // Plays the level with the bot until it is won, then lays the window out.
    void WinLevel(Session& session) {
        ASSERT_EQ(session.Start(), kExitOk) << err_.str();
        for (int i = 0; i < 6000 && GameManager::Status != GameStatus::win; ++i)
            session.Frame();
        ASSERT_EQ(GameManager::Status, GameStatus::win);
        session.Frame();
    }

    std::string WindowText(Session& session, const std::string& path) {
        auto* text = Find(session, "Screens/Win/Card/" + path)->GetComponent<engine::Text>();
        return text->Content;
    }

    engine::Object* PreviewModel(Session& session) {
        return session.World().FindFirst<ModelPreview>()->CurrentModel.Get();
    }

    int BuildIndex(Session& session) { return session.World().ActiveScene().BuildIndex(); }

    TempFolder folder_;
    Options options_;
    std::ostringstream err_;
};

TEST_F(WeaponOfferTest, AFullBarOffersTheNextWeaponAndTakingItCarriesItIntoTheNextLevelsShop) {
    SeedStore();
    Session session(options_, err_);
    WinLevel(session);
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 100.0f);
    EXPECT_EQ(WindowText(session, "Progress/Bar/Percentage"), "100%");
    EXPECT_TRUE(Shown(session, "Screens/Win/Card/Take"));
    EXPECT_TRUE(Shown(session, "Screens/Win/Card/Gun Preview/Sun"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Next"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Reject"));  // not before the delay
    engine::Object* model = PreviewModel(session);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), "Rifle");  // the first weapon of the unlock order
    EXPECT_EQ(model->Layer(), Find(session, "Screens/Preview Stand/Turntable")->Layer());
    const int32_t money = engine::Store::GetInt("Money");

    Tap(session, "Screens/Win/Card/Take");
    session.Frame();
    ASSERT_EQ(BuildIndex(session), 2);
    EXPECT_EQ(engine::Store::GetString("rifle"), "available");
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
    EXPECT_EQ(engine::Store::GetInt("Money"), money);                      // TAKE pays no reward
    EXPECT_FLOAT_EQ(engine::Store::GetFloat("CurrentPercentage"), 25.0f);  // a new bar
    auto* controller = session.World().FindFirst<WeaponController>();
    ASSERT_TRUE(controller->CurrentWeapon());
    EXPECT_EQ(controller->CurrentWeapon()->WeaponID, "rifle");

    // The next level's shop, from its menu: the rifle is owned; the first tile
    // (the pistol, the default) is selected when the shop opens.
    ASSERT_EQ(GameManager::Status, GameStatus::pause);
    session.Frame();
    Tap(session, "Screens/Main Menu/Shop Button");
    ASSERT_TRUE(Shown(session, "Screens/Shop"));
    EXPECT_FALSE(Shown(session, "Screens/Main Menu"));
    session.Frame();
    auto* rifle =
        Find(session, "Screens/Shop/Carousel/Content/Page 1/Rifle")->GetComponent<BetaShopItem>();
    auto* smg =
        Find(session, "Screens/Shop/Carousel/Content/Page 1/Smg")->GetComponent<BetaShopItem>();
    EXPECT_TRUE(rifle->Available);
    EXPECT_FALSE(Shown(session, "Screens/Shop/Carousel/Content/Page 1/Rifle/Lock"));
    EXPECT_FALSE(smg->Available);
    EXPECT_TRUE(Shown(session, "Screens/Shop/Carousel/Content/Page 1/Smg/Lock"));
    Tap(session, "Screens/Shop/Carousel/Content/Page 1/Rifle");
    EXPECT_TRUE(rifle->Selected);
    EXPECT_EQ(Find(session, "Screens/Shop/Price/Amount")->GetComponent<engine::Text>()->Content,
              "1500");
    EXPECT_TRUE(Shown(session, "Screens/Shop/Carry"));
    Tap(session, "Screens/Shop/Carry");
    EXPECT_FALSE(Shown(session, "Screens/Shop"));
    EXPECT_TRUE(Shown(session, "Screens/Main Menu"));
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
    EXPECT_EQ(controller->CurrentWeapon()->WeaponID, "rifle");
    EXPECT_EQ(engine::Store::GetInt("Money"), money);  // nothing is bought
}

TEST_F(WeaponOfferTest, RefusingAfterTheDelayOffersTheNextWeaponFirstInTheNextLevel) {
    SeedStore();
    Session session(options_, err_);
    WinLevel(session);
    for (int i = 0; i < 110; ++i)  // the window's delay is 2 s
        session.Frame();
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Reject"));
    for (int i = 0; i < 20; ++i)
        session.Frame();
    ASSERT_TRUE(Shown(session, "Screens/Win/Card/Reject"));
    Tap(session, "Screens/Win/Card/Reject");
    session.Frame();
    ASSERT_EQ(BuildIndex(session), 2);
    EXPECT_EQ(engine::Store::GetString("CurrentUnlock"), "crossbow");
    EXPECT_EQ(engine::Store::GetString("rifle"), "");
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "pistol");
    auto* unlocking = session.World().FindFirst<WeaponUnlocking>();
    ASSERT_TRUE(unlocking->CurrentWeapon());
    EXPECT_EQ(unlocking->CurrentWeapon()->WeaponID, "crossbow");
    ASSERT_GE(unlocking->Weapons.size(), 2u);
    EXPECT_EQ(unlocking->Weapons[1]->WeaponID, "rifle");
}

TEST_F(WeaponOfferTest, WithEveryWeaponOwnedOnlyNextShows) {
    SeedStore(kRoster, "smg");
    Session session(options_, err_);
    WinLevel(session);
    EXPECT_TRUE(Shown(session, "Screens/Win/Card/Next"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Take"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Progress"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Gun Preview"));
    EXPECT_FALSE(Shown(session, "Screens/Win/Card/Gun Preview/Sun"));
    EXPECT_FALSE(Find(session, "Screens/Win/Card/Progress/Bar/Percentage")
                     ->GetComponent<engine::Text>()
                     ->Enabled());
    EXPECT_EQ(PreviewModel(session), nullptr);
    EXPECT_EQ(session.World().FindFirst<WeaponController>()->CurrentWeapon()->WeaponID, "smg");
    Tap(session, "Screens/Win/Card/Next");
    session.Frame();
    EXPECT_EQ(BuildIndex(session), 2);
}

}  // namespace
}  // namespace railstrike
