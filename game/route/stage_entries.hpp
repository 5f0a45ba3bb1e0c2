#pragma once
// What a stage asks of the entries it wakes when the player arrives (enemies and
// targets), so that the route never includes the folders that implement them.

#include "engine/core/handle.hpp"

namespace engine {
class Object;
}

// An enemy of a stage (the standard enemy; the dismemberable one has its own).
class StageEnemy {
  public:
    virtual ~StageEnemy() = default;
    virtual void Run() = 0;
    virtual void SetPlayer(engine::Ref<engine::Object> player) = 0;
};

// The dismemberable enemy, woken after the standard one and the targets.
class StageDismemberable {
  public:
    virtual ~StageDismemberable() = default;
    virtual void Run() = 0;
    virtual void SetPlayer(engine::Ref<engine::Object> player) = 0;
};

// A pop-up target of a stage.
class StageTarget {
  public:
    virtual ~StageTarget() = default;
    virtual void Erect() = 0;
};
