/*
 * Swings a target board between flat and upright and plays the sounds that go with it. Erect and a
 * bullet contact both start RotateContainer, which turns the board frame by frame and ends either
 * with the rising sound or with Fallen, which takes the target out of its stage and raises
 * OnTargetHit. The flags rotating and working decide whether a bullet counts. TargetSounds is
 * separate: it spreads its rising and falling sounds over several audio sources.
 */
#include "game/enemies/target_script.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/contact.hpp"
#include "game/enemies/attack_cycle.hpp"

void TargetScript::OnStart() {
    working = true;
    Stage = GetObject().GetComponentInParent<EnemyStage>();
    Source = GetObject().GetComponent<engine::AudioSource>();
    if (TargetContainer) {
        engine::Vec3 euler = TargetContainer->transform.EulerAngles();
        // Only x is forced to flat; y and z are written back as read, so the board keeps the
        // facing it was placed with.
        TargetContainer->transform.SetEulerAngles({kFlatDegrees, euler.y, euler.z});
    }
    GameManager::OnChangeGameStatus.Add(this, &TargetScript::ToggleIcon);
    // Remembers that the handler was added, so OnDestroyed removes it only if OnStart ran.
    listening_ = true;
}

void TargetScript::OnDestroyed() {
    if (listening_) GameManager::OnChangeGameStatus.Remove(this, &TargetScript::ToggleIcon);
}

void TargetScript::ToggleIcon(GameStatus status) {
    if (status == GameStatus::playing && FirstTarget && FirstTargetIcon)
        FirstTargetIcon->SetActive(true);
}

void TargetScript::Erect() {
    StartRoutine(RotateContainer(-1));
}

// A bullet during a swing, or after the fall, is left alone: it flies on.
void TargetScript::OnContact(const engine::Contact& contact) {
    engine::Object* struck = contact.struck_object;
    // The null test must come first, since the tag is read through struck. A bullet that passes
    // all four tests is used up below.
    if (!struck || !struck->CompareTag("Bullet") || rotating || !working) return;
    StartRoutine(RotateContainer(+1));
    struck->SetActive(false);
    HitTargetSound();
}

engine::Routine TargetScript::RotateContainer(int direction) {
    rotating = true;
    float duration = direction < 0 ? rotation_time_up : rotation_time_down;
    // rotating is already set during this wait, so a board that is about to rise cannot be struck
    // yet.
    if (direction < 0) co_await engine::WaitSeconds{time_before_player};
    const double start = engine::Time::Now();
    const double end = start + duration;
    double current = start;
    const float target = direction < 0 ? kUprightDegrees : kFlatDegrees;
    engine::Vec3 from =
        TargetContainer ? TargetContainer->transform.EulerAngles() : engine::Vec3(0);
    // A duration of 0 never enters: the board stays, the end steps still run.
    while (current < end) {
        // Looks one frame ahead, so the board moves in the very first step. With a duration of 0.5
        // s and frames of 0.1 s, the first t is 0.2, and a rising board goes from 90 to 72
        // degrees.
        current = engine::Time::Now() + engine::Time::DeltaTime();
        // The clamp keeps a long last frame from turning the board past its target.
        float t = std::clamp(static_cast<float>((current - start) / duration), 0.0f, 1.0f);
        // The handle is read again at each step because the board may be destroyed while the
        // routine is suspended.
        if (engine::Object* board = TargetContainer.Get()) {
            // Only x is driven. While nothing else turns the board, now equals from in y and z,
            // and both stay unchanged.
            engine::Vec3 now = board->transform.EulerAngles();
            board->transform.SetEulerAngles({from.x + t * (target - from.x),
                                             from.y + t * (now.y - from.y),
                                             from.z + t * (now.z - from.z)});
        }
        co_await engine::NextFrame{};
    }
    if (direction <= 0) {
        ErectTargetSound();
    } else {
        Fallen();
    }
    rotating = false;
}

// The stage lists the parent; a first target may sit one level deeper.
void TargetScript::Fallen() {
    // Cleared while rotating is still true, so no bullet can count between the end of the swing
    // and the fall.
    working = false;
    EnemyStage* stage = Stage.Get();
    engine::Object* parent = GetObject().Parent();
    if (stage) stage->RemoveEnemy(parent);
    HiltTargetSound();
    OnTargetHit.Raise();
    // The icon, not the FirstTarget flag, decides whether the grandparent is also handed to the
    // stage.
    if (!FirstTargetIcon) return;
    FirstTargetIcon->SetActive(false);
    if (stage) stage->RemoveEnemy(parent ? parent->Parent() : nullptr);
}

void TargetScript::PlayOne(const std::vector<engine::ClipRef>& clips) {
    engine::ClipRef clip = enemy_cycle::PickClip(clips);
    if (clip && Source) Source->PlayOneShot(clip);
}

void TargetScript::ErectTargetSound() {
    PlayOne(ErectSounds);
}

void TargetScript::HitTargetSound() {
    PlayOne(HitSounds);
}

void TargetScript::HiltTargetSound() {
    PlayOne(HiltSounds);
}

void TargetSounds::OnStart() {
    Source = GetObject().GetComponent<engine::AudioSource>();
    TargetProxy.clear();
    // The object's own source is left out because HitTarget plays on it; the others take turns.
    for (engine::AudioSource* source :
         GetObject().GetComponentsInChildren<engine::AudioSource>(true))
        if (source != Source.Get()) TargetProxy.emplace_back(source);
    current_index = 0;
}

// Without a source to go round, or a clip, it stays silent.
void TargetSounds::PlayOnNextProxy(const std::vector<engine::ClipRef>& clips) {
    if (TargetProxy.empty()) return;
    // current_index is a public field, so it is brought into range before use: with three sources,
    // 7 becomes 2.
    current_index =
        std::clamp<int32_t>(current_index, 0, static_cast<int32_t>(TargetProxy.size()) - 1);
    engine::ClipRef clip = enemy_cycle::PickClip(clips);
    if (engine::AudioSource* source = TargetProxy[current_index].Get(); source && clip)
        source->PlayOneShot(clip);
    // The turn passes on even if no clip was played. Three sources go 0, 1, 2, 0.
    current_index = (current_index + 1) % static_cast<int32_t>(TargetProxy.size());
}

void TargetSounds::ErectTarget() {
    PlayOnNextProxy(ErectSounds);
}

void TargetSounds::HiltTarget() {
    PlayOnNextProxy(HiltSounds);
}

void TargetSounds::HitTarget() {
    engine::ClipRef clip = enemy_cycle::PickClip(HitSounds);
    if (clip && Source) Source->PlayOneShot(clip);
}
