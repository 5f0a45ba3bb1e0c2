// Trigger pairs over Bullet: what a trigger needs is whether two shapes overlap,
// step after step, and whether a fast mover crossed it within a step; never
// contact points or penetration depths.
//
// - A trigger pair (one side a trigger) gets an algorithm of its own: a GJK
//   distance between the shapes' cores compared with their margins (no EPA, no
//   manifold). It answers again only when one side changed (moved, got new
//   shapes, or is a dynamic body that was awake); otherwise its last answer
//   stands, so a volume nobody crosses costs a counter comparison per step.
// - Sweeping objects (kinematic and continuous bodies, and their triggers) have
//   broadphase bounds that cover their whole motion in the step, so whatever
//   they cross forms a pair; after the step, each pair that does not overlap
//   now is tested along the motion of its sweeping sides with the library's
//   convex cast. Objects whose swept bounds touch nothing pay nothing more.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btPoolAllocator.h>

#include <array>
#include <new>

#include "engine/physics/bullet_internals.hpp"

namespace engine::detail {
namespace {

constexpr float kMinMotion = 1e-3f;  // metres: a shorter move is not swept
// A pair that overlapped stays while its shapes are this close (metres), as the
// library keeps contact points up to its breaking threshold: shapes resting on
// the boundary do not flicker in and out.
constexpr float kKeepDistance = 0.02f;

enum class Overlap : uint8_t { None, Near, Deep };

Overlap Test(const btConvexShape* a, const btTransform& pose_a, const btConvexShape* b,
             const btTransform& pose_b) {
    btVector3 guess = pose_b.getOrigin() - pose_a.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    // Between the shapes' cores; the margins are added below. Cores that
    // intersect overlap for sure; a failed GJK means touching, near enough.
    if (!btGjkEpaSolver2::Distance(a, pose_a, b, pose_b, guess, result))
        return result.status == btGjkEpaSolver2::sResults::Penetrating ? Overlap::Deep
                                                                       : Overlap::Near;
    float gap = result.distance - a->getMargin() - b->getMargin();
    if (gap <= 0.0f) return Overlap::Deep;
    return gap <= kKeepDistance ? Overlap::Near : Overlap::None;
}

bool BoundsMeet(const btConvexShape* a, const btTransform& pose_a, const btConvexShape* b,
                const btTransform& pose_b) {
    btVector3 min_a, max_a, min_b, max_b;
    a->getAabb(pose_a, min_a, max_a);
    b->getAabb(pose_b, min_b, max_b);
    btVector3 keep(kKeepDistance, kKeepDistance, kKeepDistance);
    return TestAabbAgainstAabb2(min_a - keep, max_a + keep, min_b, max_b);
}

bool Moved(const btTransform& from, const btTransform& to) {
    return (to.getOrigin() - from.getOrigin()).length2() >= kMinMotion * kMinMotion;
}

bool MovesByHand(const SimObject& o) {
    return o.group != SimGroup::Dynamic;
}

}  // namespace

class TriggerPair final : public btCollisionAlgorithm {
  public:
    TriggerPair(const btCollisionAlgorithmConstructionInfo& info, SimDispatcher& dispatcher,
                SimObject& a, SimObject& b)
        : btCollisionAlgorithm(info), dispatcher_(dispatcher), a_(&a), b_(&b) {
        prev_ = dispatcher_.last_;
        (prev_ ? prev_->next_ : dispatcher_.first_) = this;
        dispatcher_.last_ = this;
    }
    ~TriggerPair() override {
        (prev_ ? prev_->next_ : dispatcher_.first_) = next_;
        (next_ ? next_->prev_ : dispatcher_.last_) = prev_;
    }

    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override {
        if (a_->motion == seen_a_ && b_->motion == seen_b_) return;
        seen_a_ = a_->motion;
        seen_b_ = b_->motion;
        hits_ = {};
        ForEachShapePair(a_->object->getWorldTransform(), b_->object->getWorldTransform(),
                         [&](int i, int j, Overlap overlap) {
                             if (overlap != Overlap::None)
                                 hits_.Add(i, j, overlap == Overlap::Deep);
                         });
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

    // Crossings of the step just taken, for the pairs that do not overlap now.
    void Sweep() {
        swept_ = {};
        int shape_pairs = static_cast<int>(a_->children.size() * b_->children.size());
        if (hits_.Deep() >= shape_pairs) return;
        if (a_->sweeps && a_->moved_in_step) Cast(*a_, *b_, false);
        if (b_->sweeps && b_->moved_in_step) Cast(*b_, *a_, true);
    }

    void Collect(std::vector<Touch>& out) const {
        for (const Hits* hits : {&hits_, &swept_})
            for (int i = 0; i < hits->count; ++i)
                out.push_back({a_->user, b_->user, hits->at[i].child_a, hits->at[i].child_b, -1,
                               hits->at[i].deep});
    }

    TriggerPair* Next() const { return next_; }

  private:
    // At most as many shape pairs as the library keeps points in a manifold.
    struct Hits {
        struct Hit {
            uint8_t child_a;
            uint8_t child_b;
            bool deep;
        };
        std::array<Hit, 4> at{};
        uint8_t count = 0;

        void Add(int child_a, int child_b, bool deep) {
            if (count == at.size()) return;
            at[count++] = {static_cast<uint8_t>(child_a), static_cast<uint8_t>(child_b), deep};
        }
        int Deep() const {
            int deep = 0;
            for (int i = 0; i < count; ++i)
                deep += at[i].deep;
            return deep;
        }
    };

    // Every shape of the moving side from where its sweep starts to where it
    // stands, against the other side where it stands.
    struct CastHits final : btCollisionWorld::ConvexResultCallback {
        CastHits(Hits& hits, int moving_child, bool moving_is_b)
            : hits(hits), moving_child(moving_child), moving_is_b(moving_is_b) {}
        // Keeps the closest fraction at 1 so that every shape along the sweep reports.
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
            int other = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
            if (moving_is_b) {
                hits.Add(other, moving_child, true);
            } else {
                hits.Add(moving_child, other, true);
            }
            return m_closestHitFraction;
        }
        Hits& hits;
        int moving_child;
        bool moving_is_b;
    };

    void Cast(const SimObject& moving, const SimObject& other, bool moving_is_b) {
        const btTransform& to = moving.object->getWorldTransform();
        for (int child = 0; child < static_cast<int>(moving.children.size()); ++child) {
            CastHits hits(swept_, child, moving_is_b);
            btCollisionWorld::objectQuerySingle(
                moving.children[child].get(), moving.ChildPose(moving.sweep_from, child),
                moving.ChildPose(to, child), other.object.get(), other.RootShape(),
                other.object->getWorldTransform(), hits, 0.0f);
        }
    }

    template <class F>
    void ForEachShapePair(const btTransform& pose_a, const btTransform& pose_b, F&& report) const {
        for (int i = 0; i < static_cast<int>(a_->children.size()); ++i) {
            const btConvexShape* shape_a = a_->children[i].get();
            btTransform at_a = a_->ChildPose(pose_a, i);
            for (int j = 0; j < static_cast<int>(b_->children.size()); ++j) {
                const btConvexShape* shape_b = b_->children[j].get();
                btTransform at_b = b_->ChildPose(pose_b, j);
                if (!BoundsMeet(shape_a, at_a, shape_b, at_b)) continue;
                report(i, j, Test(shape_a, at_a, shape_b, at_b));
            }
        }
    }

    SimDispatcher& dispatcher_;
    SimObject* a_;
    SimObject* b_;
    TriggerPair* prev_ = nullptr;
    TriggerPair* next_ = nullptr;
    uint32_t seen_a_ = ~0u;  // the sides' motion counts at the last answer
    uint32_t seen_b_ = ~0u;
    Hits hits_;   // at the current poses
    Hits swept_;  // crossed in the last step only
};

btCollisionAlgorithm* SimDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b,
                                                   btPersistentManifold* shared,
                                                   ebtDispatcherQueryType query) {
    SimObject* object_a = ObjectOf(a->getCollisionObject());
    SimObject* object_b = ObjectOf(b->getCollisionObject());
    bool trigger_pair = object_a && object_b && (object_a->IsTrigger() || object_b->IsTrigger());
    if (query != BT_CONTACT_POINT_ALGORITHMS || !trigger_pair)
        return btCollisionDispatcher::findAlgorithm(a, b, shared, query);
    // From the dispatcher's pool when it fits (freeCollisionAlgorithm tells the
    // two apart), else from the library's heap.
    const btPoolAllocator* pool = getCollisionConfiguration()->getCollisionAlgorithmPool();
    void* memory = pool && static_cast<int>(sizeof(TriggerPair)) <= pool->getElementSize()
                       ? allocateCollisionAlgorithm(sizeof(TriggerPair))
                       : btAlignedAlloc(sizeof(TriggerPair), 16);
    btCollisionAlgorithmConstructionInfo info(this, 0);
    return new (memory) TriggerPair(info, *this, *object_a, *object_b);
}

void SimDispatcher::SweepMovers() {
    for (TriggerPair* pair = first_; pair; pair = pair->Next())
        pair->Sweep();
}

void SimDispatcher::CollectTouches(std::vector<Touch>& out) const {
    for (const TriggerPair* pair = first_; pair; pair = pair->Next())
        pair->Collect(out);
}

void SimWorld::BeginSweeps(std::span<SimObject* const> sweepers) {
    for (SimObject* sweeper : sweepers) {
        SimObject& o = *sweeper;
        const btTransform& now = o.object->getWorldTransform();
        if (MovesByHand(o)) {
            o.sweep_from = o.last_step;
            o.last_step = now;
            o.moved_in_step = Moved(o.sweep_from, now);
        } else {
            o.sweep_from = now;
            o.moved_in_step = false;  // known once the step has moved it
        }
    }
}

void SimWorld::EndSweeps(std::span<SimObject* const> sweepers) {
    for (SimObject* o : sweepers)
        if (!MovesByHand(*o))
            o->moved_in_step = Moved(o->sweep_from, o->object->getWorldTransform());
    static_cast<SimDispatcher*>(getDispatcher())->SweepMovers();
}

// As the library's, with three differences: a dynamic body counts a motion for
// every step it was awake in; objects moved by hand have their bounds set when
// moved and only sweeping ones that moved are bounded again here, over the
// whole motion; sleeping objects keep their bounds.
void SimWorld::updateAabbs() {
    btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                        gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        SimObject& o = *ObjectOf(object);
        bool awake = object->isActive();
        if (!MovesByHand(o)) {
            if (awake || o.was_awake) ++o.motion;
            woke = woke || (awake && !o.was_awake);
            o.was_awake = awake;
            if (awake) updateSingleAabb(object);
            continue;
        }
        if (!o.sweeps || !(o.moved_in_step || o.swept_bounds)) continue;
        btVector3 min, max, min_from, max_from;
        o.RootShape()->getAabb(object->getWorldTransform(), min, max);
        if (o.moved_in_step) {
            o.RootShape()->getAabb(o.sweep_from, min_from, max_from);
            min.setMin(min_from);
            max.setMax(max_from);
        }
        o.swept_bounds = o.moved_in_step;
        getBroadphase()->setAabb(object->getBroadphaseHandle(), min - threshold, max + threshold,
                                 getDispatcher());
    }
}

}  // namespace engine::detail
