// The end-of-level window's offer, the turning preview stand and the two shop
// variants, on level scenes built in code (the window and the shop are set up
// here as the screens template sets them up).

#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/progression/model_preview.hpp"
#include "game/progression/save_progress_window.hpp"
#include "game/progression/shop.hpp"
#include "game/services/ad_mediation_manager.hpp"
#include "progression_fixture.hpp"

namespace game_test {
namespace {

// Runs the end-of-level window, the preview stand and both shop variants against real level
// scenes, and checks what they show, store and equip. OpenWithWindow opens a level, wires a stand
// and a hidden window, then shows the window; the shop fixture builds on the same weapons, but
// MakeShop leaves its shop hidden, so a test can finish the fields before showing it. Choices
// travel through the global store: taking or refusing writes keys there, and the next level opened
// reads them back. Cases that loop therefore empty the store before each opening.
constexpr int kPreviewLayer = 9;

// Records that the shop closed.
class RecordingScreens : public ShopScreens {
  public:
    int closed = 0;
    void CloseShop() override { ++closed; }
};

// The weapons made by the base fixture carry no models, so the constructor puts priced ones with
// models in their place. That reaches every level opened later, because the default configure_
// reads the members through this when a level is built, not when the lambda is made.
class OfferWorld : public ProgressionWorld {
  protected:
    OfferWorld() {
        UseLevels(3);
        pistol_ = ModelledWeapon("pistol", 0);
        rifle_ = ModelledWeapon("rifle", 1500);
        crossbow_ = ModelledWeapon("crossbow", 800);
        bow_ = ModelledWeapon("bow", 600);
    }

    // A weapon whose preview model is a root named after it with one mesh part.
    WeaponRef ModelledWeapon(const std::string& id, int32_t price) {
        auto weapon = std::make_shared<WeaponSO>();
        weapon->WeaponID = id;
        weapon->Price = price;
        auto model = World().CreateTemplate(id + " model");
        model->Root().SetName(id);
        // An offset other than zero lets a test see that the model keeps its own local position
        // once it hangs under the turntable.
        model->Root().transform.SetLocalPosition({0.1f, 0.2f, 0.3f});
        // The child part is there to show that the stand's layer reaches below the model's root.
        model->CreateObject("Part", &model->Root())->AddComponent<engine::MeshRenderer>();
        weapon->PreviewModel = model;
        return weapon;
    }

    // Opens the level, then sets up the stand (and the window) as the screens
    // template does: the stand stays on, the window is created when first shown.
    void OpenWithWindow(int build_index, float percentage_override = -1.0f) {
        // The level's first frame runs here, so the unlocking has already taken its step and
        // stored it; the override below changes only the field, not the stored progress.
        Open(build_index);
        // The default of -1 means no override, which leaves 0 free as a real value to test: an
        // empty bar.
        if (percentage_override >= 0.0f) Unlocking().CurrentPercentage = percentage_override;
        engine::Object* stand = Make("Stand");
        turntable_ = Make("Turntable", stand);
        turntable_->SetLayer(kPreviewLayer);
        preview_ = stand->AddComponent<ModelPreview>();
        preview_->WeaponContainer = turntable_;
        window_object_ = Make("Win");
        // Hidden before the component is added, so that the window is created only when it is
        // shown further down, with each field already set.
        window_object_->SetActive(false);
        auto part = [&](const char* name, bool active = true) {
            engine::Object* object = Make(name, window_object_);
            object->SetActive(active);
            return object;
        };
        window_ = window_object_->AddComponent<SaveProgressWindow>();
        window_->Delay = 2.0f;
        // The preview, the two offer buttons and the sun start hidden while Next and the bar start
        // shown, so a test can tell which of them the window switched.
        window_->GunPreview = part("Gun Preview", false);
        window_->TakeButton = part("Take", false);
        window_->RejectButton = part("Reject", false);
        window_->NextButton = part("Next");
        window_->Sun = part("Sun", false);
        window_->Progress = part("Progress");
        window_->ProgressBar = part("Fill")->AddComponent<engine::Image>();
        window_->ProgressBar->FillAmount = 0.0f;
        window_->Percentage = part("Percentage")->AddComponent<engine::Text>();
        // Showing comes after the last field is set and before ShowButton, which needs a created
        // window to work on.
        window_object_->SetActive(true);
        window_->ShowButton();
    }

    bool Shown(const engine::Ref<engine::Object>& object) { return object->ActiveSelf(); }
    std::string PercentText() { return window_->Percentage->Content; }

    // These stay null until a set-up helper fills them: OpenWithWindow sets all four, while
    // MakeShop in the derived fixture sets only the turntable and the preview.
    engine::Object* turntable_ = nullptr;
    engine::Object* window_object_ = nullptr;
    ModelPreview* preview_ = nullptr;
    SaveProgressWindow* window_ = nullptr;
};

TEST_F(OfferWorld, TheWindowShowsTheBarAndOffersTheWeaponOnlyWhenItIsFull) {
    struct Case {
        float percentage;
        const char* text;
        float fill;
        bool offered;
    };
    // The text is rounded and the bar is not: 66.6 reads "67%" over a fill of 0.666. The offer
    // goes with the rounded figure, so 99.5 reads "100%" and is offered with the bar at 0.995,
    // while 99 is not. At 0 the digit is left out and only the sign remains.
    const Case cases[] = {
        {99.0f, "99%", 0.99f, false},  {100.0f, "100%", 1.0f, true},  {0.0f, "%", 0.0f, false},
        {33.3f, "33%", 0.333f, false}, {66.6f, "67%", 0.666f, false}, {99.5f, "100%", 0.995f, true},
        {150.0f, "100%", 1.0f, true},  // the bar keeps within 0..1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        // Opening a level writes its progress and level number to the store, so each case begins
        // from an empty one.
        engine::Store::DeleteAll();
        OpenWithWindow(1, c.percentage);
        EXPECT_EQ(PercentText(), c.text);
        EXPECT_NEAR(window_->ProgressBar->ClampedFillAmount(), c.fill, 1e-6);
        EXPECT_TRUE(Shown(window_->Progress));
        EXPECT_TRUE(Shown(window_->GunPreview));
        // Take and the sun appear together and Next is their opposite, so the player sees one way
        // on at first; the refusal stays hidden even with an offer, since it waits for Delay.
        EXPECT_EQ(Shown(window_->TakeButton), c.offered);
        EXPECT_EQ(Shown(window_->Sun), c.offered);
        EXPECT_EQ(Shown(window_->NextButton), !c.offered);
        EXPECT_FALSE(Shown(window_->RejectButton));
        ASSERT_NE(preview_->CurrentModel.Get(), nullptr);
        EXPECT_EQ(preview_->CurrentModel->Name(), "rifle");
    }
}

TEST_F(OfferWorld, TheRefusalShowsAfterTheDelayOfGameTime) {
    OpenWithWindow(1, 100.0f);
    engine::Time::SetTimeScale(0.5f);  // two seconds of game time take four
    // That is 235 frames, or about 3.9 real seconds and 1.96 of game time, just short of the Delay
    // of 2. Ten more frames bring game time to about 2.04.
    Step(60 * 4 - 5);
    EXPECT_FALSE(Shown(window_->RejectButton));
    Step(10);
    EXPECT_TRUE(Shown(window_->RejectButton));
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(OfferWorld, WithEveryWeaponOwnedOnlyNextShows) {
    // Ownership is stored under the weapon's own id, with "available" as the value, and must be
    // there before the level opens and reads it.
    for (const char* id : {"rifle", "crossbow", "bow"})
        engine::Store::SetString(id, "available");
    OpenWithWindow(1);
    EXPECT_TRUE(Shown(window_->NextButton));
    EXPECT_FALSE(Shown(window_->TakeButton));
    EXPECT_FALSE(Shown(window_->Progress));
    EXPECT_FALSE(Shown(window_->GunPreview));
    EXPECT_FALSE(Shown(window_->Sun));
    // Only the text component is switched off here, not its object, so the check reads Enabled
    // rather than the active flag.
    EXPECT_FALSE(window_->Percentage->Enabled());
    EXPECT_EQ(preview_->CurrentModel.Get(), nullptr);
}

// No ad manager at all, and one without a network: the weapon is given and the
// next level loaded all the same.
TEST_F(OfferWorld, TakingGivesTheWeaponAndMovesOnWithOrWithoutTheAdManager) {
    for (bool with_manager : {false, true}) {
        SCOPED_TRACE(with_manager);
        engine::Store::DeleteAll();
        // Clears what an earlier pass or test left in the manager's statics, so that the first
        // pass really runs without one.
        Ad::AdMediationManager::ResetStatics();
        OpenWithWindow(1, 100.0f);
        if (with_manager) Make("Ads")->AddComponent<Ad::AdMediationManager>();
        window_->TakeWeapon();
        Step(2);  // the load at the end of the frame, then the new level's start
        EXPECT_EQ(World().ActiveScene().BuildIndex(), 2);
        EXPECT_EQ(engine::Store::GetString("rifle"), "available");
        EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
        // Comparing references works across levels because each level is configured with the same
        // weapon definitions.
        EXPECT_EQ(Controller().CurrentWeapon(), rifle_);
    }
    Ad::AdMediationManager::ResetStatics();
}

TEST_F(OfferWorld, RefusingStoresTheNextWeaponAndMovesOn) {
    OpenWithWindow(1, 100.0f);
    // Refusing the rifle stores the crossbow as the next offer and leaves the rifle unowned; the
    // next level then reads that key and offers the crossbow.
    window_->RejectWeapon();
    Step(2);
    EXPECT_EQ(World().ActiveScene().BuildIndex(), 2);
    EXPECT_EQ(engine::Store::GetString("CurrentUnlock"), "crossbow");
    EXPECT_EQ(engine::Store::GetString("rifle"), "");
    EXPECT_EQ(Unlocking().CurrentWeapon(), crossbow_);
}

TEST_F(OfferWorld, TheStandTurnsItsModelAndReplacesItOnTheStandsLayer) {
    Open(1);
    engine::Object* stand = Make("Stand");
    engine::Object* turntable = Make("Turntable", stand);
    turntable->SetLayer(kPreviewLayer);
    auto* preview = stand->AddComponent<ModelPreview>();
    preview->WeaponContainer = turntable;
    preview->ChangeWeapon(rifle_);
    engine::Object* first = preview->CurrentModel.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), turntable);
    EXPECT_EQ(first->transform.LocalPosition(), engine::Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(first->Layer(), kPreviewLayer);
    EXPECT_EQ(first->Child(0)->Layer(), kPreviewLayer);
    preview->ChangeWeapon(bow_);
    // The children are counted after a frame has run; by then the rifle's model must be gone and
    // the bow's alone be left.
    Step();
    EXPECT_EQ(turntable->ChildCount(), 1u);
    EXPECT_EQ(preview->CurrentModel->Name(), "bow");

    // The turntable turns ten degrees a second for each unit of speed, and a negative speed turns
    // it the other way: 9 gives 90 a second, so 45 after the half second below.
    const struct {
        float speed;
        float degrees_per_second;
    } speeds[] = {{0.0f, 0.0f}, {9.0f, 90.0f}, {-3.0f, -30.0f}};
    for (const auto& s : speeds) {
        SCOPED_TRACE(s.speed);
        preview->RotationSpeed = s.speed;
        // Back to no rotation, so that the turn of the previous speed is not added to this one.
        turntable->transform.SetLocalRotation(engine::Quat(1, 0, 0, 0));
        Step(30);  // half a second
        // Turning the +z axis and taking atan2 of x and z gives the signed angle about the
        // vertical axis, so the direction is checked as well as the amount.
        engine::Vec3 forward = turntable->transform.LocalRotation() * engine::Vec3(0, 0, 1);
        float turned = glm::degrees(std::atan2(forward.x, forward.z));
        EXPECT_NEAR(turned, s.degrees_per_second * 0.5f, 0.5f);
    }
}

TEST_F(OfferWorld, TheOfferScriptPutsItsWeaponOnTheStandWhenTheSceneStarts) {
    Open(1);
    engine::Object* stand = Make("Stand");
    engine::Object* turntable = Make("Turntable", stand);
    // Starts switched off, to show that the offer turns the stand on as well as filling it.
    turntable->SetActive(false);
    auto* preview = stand->AddComponent<ModelPreview>();
    preview->WeaponContainer = turntable;
    engine::Object* offer_object = Make("Offer");
    // Kept inactive until Weapon and Preview are set, so that the script does not start without
    // them.
    offer_object->SetActive(false);
    auto* offer = offer_object->AddComponent<WeaponOfferScript>();
    offer->Weapon = bow_;
    offer->Preview = preview;
    offer_object->SetActive(true);
    Step();
    EXPECT_TRUE(turntable->ActiveSelf());
    ASSERT_NE(preview->CurrentModel.Get(), nullptr);
    EXPECT_EQ(preview->CurrentModel->Name(), "bow");
}

// The shop: a screen holding tiles for pistol, rifle and crossbow, built the
// way a loaded one is (hidden, its fields set, created when first shown).
class ShopWorld : public OfferWorld {
  protected:
    // Builds the shop and its tiles and returns it still hidden; the caller sets what its variant
    // needs, such as TakeButton, and then shows it. The tiles are appended in the order of the
    // weapons, and a tile beyond the end of the availability list counts as not available.
    template <class Shop, class Item>
    Shop* MakeShop(const std::vector<WeaponRef>& weapons, std::vector<Item*>& tiles,
                   const std::vector<bool>& available = {}) {
        engine::Object* stand = Make("Stand");
        turntable_ = Make("Turntable", stand);
        preview_ = stand->AddComponent<ModelPreview>();
        preview_->WeaponContainer = turntable_;
        screens_ = Make("Screens")->AddComponent<RecordingScreens>();
        shop_object_ = Make("Shop");
        shop_object_->SetActive(false);
        auto* shop = shop_object_->AddComponent<Shop>();
        shop->Price = Make("Price", shop_object_)->AddComponent<engine::Text>();
        engine::Object* page = Make("Page", shop_object_);
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            engine::Object* tile = Make(weapons[i]->WeaponID, page);
            auto* item = tile->AddComponent<Item>();
            item->Weapon = weapons[i];
            item->Available = i < available.size() && available[i];
            engine::Object* highlight = Make("Selected", tile);
            // Off at first, so a highlight found on was switched on by the selection.
            highlight->SetActive(false);
            item->SelectedBackground = highlight;
            tiles.push_back(item);
        }
        return shop;
    }

    std::string Price(engine::Text* price) { return price->Content; }

    RecordingScreens* screens_ = nullptr;
    engine::Object* shop_object_ = nullptr;
};

TEST_F(ShopWorld, TheTakeVariantOffersOwnedWeaponsAndCarriesTheChosenOne) {
    // Stored before the level opens, since the unlocking sorts owned from locked weapons at the
    // scene start.
    engine::Store::SetString("crossbow", "available");
    Open(1);
    std::vector<BetaShopItem*> tiles;
    auto* shop = MakeShop<BetaShopScript>({pistol_, rifle_, crossbow_}, tiles);
    engine::Object* take = Make("Take", shop_object_);
    shop->TakeButton = take;
    shop_object_->SetActive(true);

    // The pistol is configured as the default, so it is owned; the first tile
    // is available whatever the store says; the rifle is locked.
    EXPECT_THAT(std::vector<bool>({tiles[0]->Available, tiles[1]->Available, tiles[2]->Available}),
                testing::ElementsAre(true, false, true));
    EXPECT_EQ(shop->SelectedItem.Get(), tiles[0]);
    EXPECT_TRUE(tiles[0]->Selected);
    EXPECT_TRUE(tiles[0]->SelectedBackground->ActiveSelf());
    EXPECT_EQ(Price(shop->Price.Get()), "0");  // a price of 0 is the digit 0
    EXPECT_TRUE(take->ActiveSelf());

    tiles[1]->Select();  // locked: shown, priced and previewed, but not to be taken
    EXPECT_EQ(shop->SelectedItem.Get(), tiles[1]);
    EXPECT_FALSE(tiles[0]->Selected);
    EXPECT_FALSE(tiles[0]->SelectedBackground->ActiveSelf());
    EXPECT_EQ(Price(shop->Price.Get()), "1500");
    EXPECT_EQ(preview_->CurrentModel->Name(), "rifle");
    EXPECT_FALSE(take->ActiveSelf());

    tiles[2]->Select();
    EXPECT_TRUE(take->ActiveSelf());
    // Read just before taking, because carrying an owned weapon must leave the money as it was,
    // even though the crossbow shows a price of 800.
    const int32_t money = engine::Store::GetInt("Money");
    shop->TakeWeapon();
    EXPECT_EQ(screens_->closed, 1);
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "crossbow");
    EXPECT_EQ(Controller().CurrentWeapon(), crossbow_);
    EXPECT_EQ(engine::Store::GetInt("Money"), money);

    // Shown again: the first tile is selected again.
    shop_object_->SetActive(false);
    // The selection goes back to the pistol's tile although the crossbow is the weapon now
    // carried.
    shop_object_->SetActive(true);
    EXPECT_EQ(shop->SelectedItem.Get(), tiles[0]);

    Open(2);  // the choice holds in the next level
    EXPECT_EQ(Controller().CurrentWeapon(), crossbow_);
}

TEST_F(ShopWorld, AStoreOwningNothingStillOffersTheFirstTile) {
    configure_ = [this](WeaponUnlocking& unlocking, int) {
        unlocking.DefaultWeapon = pistol_;
        unlocking.Weapons = {rifle_, crossbow_, bow_};
        unlocking.N = 4;
    };
    Open(1);
    std::vector<BetaShopItem*> tiles;
    // The pistol, the one weapon owned here, is left out of the shop, so neither tile is owned.
    // The first is available all the same, and taking it makes the rifle the carried weapon.
    auto* shop = MakeShop<BetaShopScript>({rifle_, crossbow_}, tiles);
    engine::Object* take = Make("Take", shop_object_);
    shop->TakeButton = take;
    shop_object_->SetActive(true);
    EXPECT_TRUE(tiles[0]->Available);
    EXPECT_FALSE(tiles[1]->Available);
    EXPECT_TRUE(take->ActiveSelf());
    shop->TakeWeapon();
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "rifle");
}

TEST_F(ShopWorld, ThePreviewOnlyVariantIgnoresTilesThatAreNotAvailable) {
    Open(1);
    std::vector<ShopItem*> tiles;
    // Nothing is put in the store here: the tiles keep the flags passed in, and the rifle's false
    // is what makes its selection do nothing.
    auto* shop = MakeShop<ShopScript>({pistol_, rifle_, crossbow_}, tiles, {true, false, true});
    shop_object_->SetActive(true);
    EXPECT_EQ(shop->SelectedItem.Get(), tiles[0]);
    tiles[2]->Select();
    EXPECT_EQ(Price(shop->Price.Get()), "800");
    tiles[1]->Select();  // not available: nothing changes
    EXPECT_EQ(shop->SelectedItem.Get(), tiles[2]);
    EXPECT_TRUE(tiles[2]->Selected);
    EXPECT_FALSE(tiles[1]->Selected);
    EXPECT_EQ(Price(shop->Price.Get()), "800");
    EXPECT_EQ(preview_->CurrentModel->Name(), "crossbow");
    // The key holds what the level's start wrote; selecting the crossbow has not touched it.
    EXPECT_EQ(engine::Store::GetString("DefaultWeapon"), "pistol");  // it carries nothing
}

}  // namespace
}  // namespace game_test
