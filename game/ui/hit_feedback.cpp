/*
 * Turns two counters and two events of the fight into feedback on screen. The heart text and the
 * flash poll the player controller once a frame and compare it with what they saw last, while the
 * hit marker is driven by static events it subscribes to. Flash and marker share one scheme: a
 * negative age means at rest, a shot sets the age to zero, and real frame time then carries it
 * through the fade and back to rest.
 */
#include "game/ui/hit_feedback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/ui/ui_script.hpp"

namespace {

void SetGroupAlpha(engine::Object& object, float alpha) {
    if (auto* group = object.GetComponent<engine::CanvasGroup>()) group->Alpha = alpha;
}

}  // namespace

int32_t ShotsLeftText::ShotsLeft(const PlayerController& player) {
    // With a limit of 2 and one shot taken this gives 2 + 1 - 1 = 2; past the limit it stays at 0.
    return std::max(0, player.AmountOfEnemyShotsBeforeDie + 1 - player.time_shot);
}

void ShotsLeftText::OnCreated() {
    if (!Player) Player = GetObject().GetWorld().FindFirst<PlayerController>();
}

void ShotsLeftText::OnFrame() {
    const PlayerController* player = Player.Get();
    auto* text = GetObject().GetComponent<engine::Text>();
    if (!player || !text) return;
    const int32_t limit = std::max(0, player->AmountOfEnemyShotsBeforeDie + 1);
    // A negative counter would otherwise ask for more full hearts than the limit has places.
    const int32_t left = std::min(limit, ShotsLeft(*player));
    // Both remembered values start at -1, which neither count can be, so the first frame with a
    // player and a text writes the hearts.
    if (left == shown_left_ && limit == shown_limit_) return;  // most frames
    shown_left_ = left;
    shown_limit_ = limit;
    std::string hearts;
    for (int32_t i = 0; i < limit; ++i)
        hearts += i < left ? Full : Empty;
    text->Content = hearts;
}

void HitFlash::OnCreated() {
    if (!Player) Player = GetObject().GetWorld().FindFirst<PlayerController>();
    if (const PlayerController* player = Player.Get()) {
        // Shots counted before this object existed must not flash.
        shots_seen_ = player->time_shot;
        if (engine::Camera* camera = player->MainCamera.Get()) camera_ = &camera->GetObject();
    }
    SetGroupAlpha(GetObject(), 0.0f);
}

// The counter drops back to 0 when the character sets off: only a rise is a shot.
void HitFlash::OnFrame() {
    const PlayerController* player = Player.Get();
    if (!player) return;
    if (player->time_shot > shots_seen_) {
        // The rest position is taken only when no flash is running. A second shot in mid-shake
        // would otherwise record the displaced camera as its rest and leave it off centre.
        if (age_seconds_ < 0.0f && camera_) camera_rest_ = camera_->transform.LocalPosition();
        age_seconds_ = 0.0f;
    }
    shots_seen_ = player->time_shot;
    if (age_seconds_ < 0.0f) return;
    age_seconds_ += engine::Time::RealDeltaTime();
    SetGroupAlpha(GetObject(), std::clamp(1.0f - age_seconds_ / FlashSeconds, 0.0f, 1.0f));
    Shake(age_seconds_);
    // The longer of the two effects decides the end, so neither is cut short.
    if (age_seconds_ >= std::max(FlashSeconds, ShakeSeconds)) {
        StopShake();
        age_seconds_ = -1.0f;
    }
}

// A fixed pattern rather than random offsets: the same run looks the same.
void HitFlash::Shake(float age) {
    engine::Object* camera = camera_.Get();
    if (!camera) return;
    if (age >= ShakeSeconds) {
        StopShake();
        return;
    }
    // With the default values, 0.125 s into the shake the strength is 0.04 * (1 - 0.5) = 0.02
    // units.
    float strength = ShakeAmplitude * (1.0f - age / ShakeSeconds);
    engine::Vec3 offset{std::sin(age * 90.0f), std::cos(age * 70.0f), 0.0f};
    camera->transform.SetLocalPosition(camera_rest_ + offset * strength);
}

void HitFlash::StopShake() {
    if (engine::Object* camera = camera_.Get())
        if (age_seconds_ >= 0.0f) camera->transform.SetLocalPosition(camera_rest_);
}

void HitFlash::OnDisabled() {
    // Must come before the age is reset: the camera is put back only while the age is not
    // negative.
    StopShake();
    age_seconds_ = -1.0f;
    SetGroupAlpha(GetObject(), 0.0f);
}

void HitMarker::OnCreated() {
    PlayerController::OnTapLocation.Add(this, &HitMarker::Tapped);
    EnemyLimb::OnStruck.Add(this, &HitMarker::Struck);
    SetGroupAlpha(GetObject(), 0.0f);
}

void HitMarker::OnDestroyed() {
    PlayerController::OnTapLocation.Remove(this, &HitMarker::Tapped);
    EnemyLimb::OnStruck.Remove(this, &HitMarker::Struck);
}

void HitMarker::Tapped(engine::Vec3 location) {
    tap_ = location;
}

void HitMarker::Struck(bool head) {
    // The strike event says only whether the head was hit, so the place comes from the last tap
    // stored.
    PlaceAtScreenPoint(GetObject(), {tap_.x, tap_.y});
    if (auto* rect = GetObject().GetComponent<engine::RectTransform>()) {
        float size = head ? HeadSize : BodySize;
        rect->SizeDelta = {size, size};
    }
    age_seconds_ = 0.0f;
    SetGroupAlpha(GetObject(), 1.0f);
}

void HitMarker::OnFrame() {
    if (age_seconds_ < 0.0f) return;
    age_seconds_ += engine::Time::RealDeltaTime();
    float alpha = 1.0f - age_seconds_ / ShowSeconds;
    SetGroupAlpha(GetObject(), std::max(alpha, 0.0f));
    if (alpha <= 0.0f) age_seconds_ = -1.0f;
}
