// The weapon sounds: the gun shot's choice among the first ten clips (and short
// lists), the reload rule, impacts of arrows sticking at once, pitch following
// the shared speed, and the crossbow's and the animation event's clips.

#include "game/weapons/weapon_sounds.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/data/operations.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/weapon_animations.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "game/weapons/weapon_script.hpp"
#include "weapons_fixture.hpp"

namespace game_test {
namespace {

// A silent mono clip of `seconds`, told apart by identity.
engine::ClipRef Silence(double seconds) {
    const int rate = 8000;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    return std::make_shared<engine::AudioClip>(std::move(samples), 1, rate,
                                               engine::SampleFormat::Float32);
}

class SoundsTest : public WeaponsWorld {
  protected:
    engine::NullAudioBackend& Recorder() {
        return *World().System<engine::AudioSystem>().Recorder();
    }

    template <class T>
    T* WithSource(const std::string& name) {
        engine::Object* object = Make(name);
        object->AddComponent<engine::AudioSource>()->PlayOnEnable = false;
        return object->AddComponent<T>();
    }

    // The clips started since the last call, as indices into `clips` (-1: other).
    std::vector<int> Started(const std::vector<engine::ClipRef>& clips) {
        std::vector<int> started;
        for (const engine::PlayRecord& play : Recorder().Plays()) {
            auto found = std::find(clips.begin(), clips.end(), play.clip);
            started.push_back(found == clips.end() ? -1 : static_cast<int>(found - clips.begin()));
            EXPECT_TRUE(play.one_shot);
        }
        Recorder().ClearPlays();
        return started;
    }
};

// Ten or more clips: uniform over the first ten. Fewer: uniform over those
// there are. None: a shot plays nothing.
TEST_F(SoundsTest, GunShotPicksUniformlyAmongTheFirstTenClips) {
    struct Case {
        int clips;
        int choices;
    };
    const Case cases[] = {{12, 10}, {10, 10}, {3, 3}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips");
        auto* sounds = WithSource<GunSounds>("Gun " + std::to_string(c.clips));
        for (int i = 0; i < c.clips; ++i)
            sounds->GunShots.push_back(Silence(0.05));
        Step();
        Recorder().ClearPlays();
        const int shots = 3000;
        for (int i = 0; i < shots; ++i)
            WeaponController::WeaponShot.Raise();
        std::map<int, int> counts;
        for (int index : Started(sounds->GunShots))
            ++counts[index];
        EXPECT_EQ(static_cast<int>(counts.size()), c.choices);
        for (auto [index, count] : counts) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, c.choices);
            EXPECT_NEAR(count / double(shots), 1.0 / c.choices, 0.03);
        }
        if (c.clips == 0) {
            EXPECT_EQ(sounds->CurrentClip, nullptr);
        }
        World().Destroy(&sounds->GetObject());
        Step();
    }
}

// The same rule for the gun's and the crossbow's reload sound: not again while
// the source plays with the reload clip started last.
TEST_F(SoundsTest, ReloadIsIgnoredOnlyWhileItsOwnClipWasTheLastStartedAndPlays) {
    auto* gun = WithSource<GunSounds>("Gun");
    gun->ReloadSound = Silence(0.5);
    gun->GunShots = {Silence(0.05)};
    auto* crossbow = WithSource<CrossbowSounds>("Crossbow");
    crossbow->ReloadSound = Silence(0.5);
    Step();
    Recorder().ClearPlays();
    const std::vector<engine::ClipRef> clips{gun->ReloadSound, gun->GunShots[0],
                                             crossbow->ReloadSound};
    GunAnimation::OnReloadStart.Raise();
    GunAnimation::OnReloadStart.Raise();  // still playing: ignored
    EXPECT_EQ(Started(clips), (std::vector<int>{0}));
    WeaponController::WeaponShot.Raise();  // a shot started last: reload plays at once
    GunAnimation::OnReloadStart.Raise();
    EXPECT_EQ(Started(clips), (std::vector<int>{1, 0}));
    Step(40);  // 0.625 s: the reload clip has ended
    GunAnimation::OnReloadStart.Raise();
    EXPECT_EQ(Started(clips), (std::vector<int>{0}));

    crossbow->PlayReloadSound();
    crossbow->PlayReloadSound();
    EXPECT_EQ(Started(clips), (std::vector<int>{2}));
    Step(40);
    crossbow->PlayReloadSound();
    EXPECT_EQ(Started(clips), (std::vector<int>{2}));
}

TEST_F(SoundsTest, CrossbowShotFollowsTheWeaponScriptAndLeavesCurrentClip) {
    auto* crossbow = WithSource<CrossbowSounds>("Crossbow");
    crossbow->ShootSound = Silence(0.2);
    crossbow->ReloadSound = Silence(0.5);
    Step();
    Recorder().ClearPlays();
    WeaponController::WeaponShot.Raise();  // not the crossbow's event
    WeaponScript::WeaponShot.Raise();
    WeaponScript::WeaponShot.Raise();
    EXPECT_EQ(Started({crossbow->ShootSound}), (std::vector<int>{0, 0}));
    EXPECT_EQ(crossbow->CurrentClip, nullptr);
}

// An arrow that strikes an enemy's limb sounds as one that sticks in a wall.
TEST_F(SoundsTest, ArrowsStrikingALimbPlayTheImpact) {
    auto* sounds = WithSource<ArrowSounds>("Arrow Sounds");
    sounds->ArrowImpact = Silence(0.3);
    Step();
    Recorder().ClearPlays();
    EnemyLimb::OnArrowImpact.Raise();
    EXPECT_EQ(Started({sounds->ArrowImpact}), (std::vector<int>{0}));
}

// Each arrow sounds once, the first time it sticks; two at once overlap.
TEST_F(SoundsTest, ArrowsStickingInTheSameFramePlayTwoOverlappingImpacts) {
    auto* sounds = WithSource<ArrowSounds>("Arrow Sounds");
    sounds->ArrowImpact = Silence(0.3);
    engine::Object* wall = Tagged("Wall", "Wall");
    std::vector<ArrowScript*> arrows;
    for (int i = 0; i < 2; ++i) {
        engine::Object* arrow = Make("Arrow " + std::to_string(i));
        arrow->SetTag("Arrow");
        arrows.push_back(arrow->AddComponent<ArrowScript>());
    }
    Step();
    Recorder().ClearPlays();
    for (ArrowScript* arrow : arrows)
        engine::ComponentHooks::TriggerEnter(*arrow, *wall->GetComponent<engine::Collider>());
    engine::ComponentHooks::TriggerEnter(*arrows[0], *wall->GetComponent<engine::Collider>());
    EXPECT_EQ(Started({sounds->ArrowImpact}), (std::vector<int>{0, 0}));
    EXPECT_EQ(Recorder().PlayingCount(), 2u);
}

TEST_F(SoundsTest, PitchFollowsTheSharedSpeedEveryFrame) {
    auto* gun = WithSource<GunSounds>("Gun");
    auto* crossbow = WithSource<CrossbowSounds>("Crossbow");
    auto* arrow = WithSource<ArrowSounds>("Arrow");
    auto* plain = WithSource<WeaponAudio>("Plain");
    plain->Source = plain->GetComponent<engine::AudioSource>();
    for (float speed : {0.5f, 1.0f, 2.0f}) {
        GameManager::TimeScale = speed;
        Step();
        EXPECT_FLOAT_EQ(gun->Source->Pitch, speed);
        EXPECT_FLOAT_EQ(crossbow->Source->Pitch, speed);
        EXPECT_FLOAT_EQ(arrow->Source->Pitch, speed);
        EXPECT_FLOAT_EQ(plain->Source->Pitch, 1.0f);  // played from content, left as set
    }
}

TEST_F(SoundsTest, WeaponAudioPlaysItsShotWhenContentAsks) {
    auto* audio = WithSource<WeaponAudio>("Weapon Audio");
    audio->Source = audio->GetComponent<engine::AudioSource>();
    audio->WeaponShot = Silence(0.1);
    Step();
    Recorder().ClearPlays();
    EXPECT_EQ(engine::InvokeOperation(audio->GetObject(), "PlayWeaponShot"), 1);
    EXPECT_EQ(Started({audio->WeaponShot}), (std::vector<int>{0}));
}

}  // namespace
}  // namespace game_test
