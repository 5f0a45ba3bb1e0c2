/*
 * Keeps the list of enabled players and runs them in two passes, so that event operations are
 * called after the posing is done. A player joins the list when it is enabled and leaves it when
 * disabled or destroyed. Its Animate hands the passed events to Queue, and DeliverEvents calls
 * them in the second pass. Hooks and operations may change the list in the middle of a pass, so
 * entries are only appended or nulled until the next pass starts.
 */
#include "engine/animation/animation_system.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/data/operations.hpp"
#include "engine/platform/log.hpp"

namespace engine {

AnimatedComponent::~AnimatedComponent() {
    // OnDisabled clears system_, so this acts only for a player destroyed while still registered.
    if (system_) system_->Remove(*this);
}

void AnimatedComponent::OnEnabled() {
    system_ = &GetObject().GetWorld().System<AnimationSystem>();
    system_->Add(*this);
}

void AnimatedComponent::OnDisabled() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
    pending_.clear();
    pending_clip_.reset();
}

void AnimatedComponent::Queue(const std::shared_ptr<const AnimationClip>& clip,
                              const std::vector<const AnimationEvent*>& events) {
    if (events.empty()) return;
    // One clip per player per frame passes events; a second would replace the first.
    if (pending_clip_ != clip) pending_.clear();
    pending_clip_ = clip;
    pending_.insert(pending_.end(), events.begin(), events.end());
}

void AnimatedComponent::DeliverEvents() {
    if (pending_.empty()) return;
    // The events point into the clip, so this local share keeps them valid even if an operation
    // disables the player, which resets pending_clip_.
    std::shared_ptr<const AnimationClip> clip = std::move(pending_clip_);
    pending_clip_.reset();
    // The events leave for a buffer of their own (kept from frame to frame); an
    // operation called here may queue new ones for the next delivery.
    std::vector<const AnimationEvent*> events = std::move(delivering_);
    events.clear();
    events.swap(pending_);
    Ref<Component> self(this);
    for (const AnimationEvent* event : events) {
        // `self` is tested first, because the other checks would touch members of a destroyed
        // player.
        if (!self || !IsActiveAndEnabled() || IsDestroyRequested()) break;
        int called = InvokeOperation(GetObject(), event->Operation, event->Argument, event->Bound);
        if (called == 0 && clip->UnansweredEvents.First(event->Operation))
            Log::Warning("animation: no component of \"" + GetObject().Path() +
                         "\" has the operation \"" + event->Operation + "\" that the clip " +
                         AssetLabel(clip.get(), "\"" + clip->Name + "\"") + " calls");
    }
    // Still there, it keeps the buffer; destroyed during a call, it is gone with it.
    if (self) delivering_ = std::move(events);
}

void AnimationSystem::AfterRoutines() {
    Animate(world_.GetTime().DeltaTime());
}

void AnimationSystem::Animate(float scaled_delta_seconds) {
    if (has_gaps_) {
        std::erase(players_, nullptr);
        has_gaps_ = false;
    }
    // Players added during the pass lie beyond `count`. Indexing, unlike iterators, survives the
    // reallocation that adding can cause.
    std::size_t count = players_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (AnimatedComponent* player = players_[i]) player->Animate(scaled_delta_seconds);
    for (std::size_t i = 0; i < count; ++i)
        if (AnimatedComponent* player = players_[i]) player->DeliverEvents();
}

void AnimationSystem::Add(AnimatedComponent& player) {
    // A player disabled and enabled again has lost its old slot, so it moves to the end of the
    // order.
    if (std::find(players_.begin(), players_.end(), &player) == players_.end())
        players_.push_back(&player);
}

void AnimationSystem::Remove(AnimatedComponent& player) {
    auto found = std::find(players_.begin(), players_.end(), &player);
    if (found == players_.end()) return;
    *found = nullptr;
    has_gaps_ = true;
}

std::size_t AnimationSystem::PlayerCount() const {
    return players_.size() -
           static_cast<std::size_t>(std::count(players_.begin(), players_.end(), nullptr));
}

}  // namespace engine
