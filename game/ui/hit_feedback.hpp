#pragma once
// What the player feels of the fight, without touching a rule: a red flash at
// the screen's edges and a shake of the camera when the character is shot, the
// shots it may still take at this stop, and a marker where a shot struck an
// enemy. Each reads what the game already counts; none changes it. None draws
// from the game's random stream, so recorded runs replay the same.

#include <cstdint>
#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "game/route/player_controller.hpp"

// On the HUD: writes one full heart per enemy shot the character may still
// take at this stop and one empty heart per shot taken, from the player
// controller's counter and limit (the level is lost at one shot past the limit).
class ShotsLeftText : public engine::Component {
  public:
    std::string Full = "\u2665";
    std::string Empty = "\u2661";
    engine::Ref<PlayerController> Player;  // found when created when not set

    static int32_t ShotsLeft(const PlayerController& player);

  protected:
    void OnCreated() override;
    void OnFrame() override;

  private:
    int32_t shown_left_ = -1;  // hearts are written only when the count changes
    int32_t shown_limit_ = -1;
};

// On the edge overlay (a CanvasGroup over red edge bars, alpha 0 at rest): each
// enemy shot the player controller counts flashes it and shakes the camera.
class HitFlash : public engine::Component {
  public:
    float FlashSeconds = 0.35f;            // real seconds from full red to none
    float ShakeSeconds = 0.25f;            // real seconds
    float ShakeAmplitude = 0.04f;          // units, at the start; falls to 0
    engine::Ref<PlayerController> Player;  // found when created when not set

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDisabled() override;

  private:
    void Shake(float age);
    void StopShake();

    int32_t shots_seen_ = 0;
    float age_seconds_ = -1.0f;  // since the last shot; < 0: at rest
    engine::Ref<engine::Object> camera_;
    engine::Vec3 camera_rest_{0.0f};  // its local position before the shake
};

// On a marker widget under a full-screen canvas: shown at the tapped point each
// time a shot strikes a living enemy, larger for the head, then fading out.
class HitMarker : public engine::Component {
  public:
    float ShowSeconds = 0.22f;  // real seconds
    float BodySize = 56.0f;     // canvas units
    float HeadSize = 96.0f;

  protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void Tapped(engine::Vec3 location);
    void Struck(bool head);

    engine::Vec3 tap_{0.0f};
    float age_seconds_ = -1.0f;
};
