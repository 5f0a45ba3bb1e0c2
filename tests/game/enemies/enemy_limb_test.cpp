// Limb hits: what a bullet, an arrow or the player's trigger does to the enemy
// through the part it meets, and the enemy's stats trigger.

#include <gmock/gmock.h>

#include "enemies_fixture.hpp"
#include "engine/kits/slicer.hpp"

namespace game_test {
namespace {

class EnemyLimbTest : public EnemiesWorld {
  protected:
    // A waiting enemy on its own stage, started, with `health` (and Dead when below 0).
    EnemyScript* Waiting(float health, bool dead = false) {
        EnemyScript* enemy = AddEnemy(MakeStage(), engine::Vec3(0.0f, 0.0f, 5.0f * ++built_));
        Step();
        enemy->Health = health;
        enemy->Dead = dead;
        return enemy;
    }
    int built_ = 0;
};

TEST_F(EnemyLimbTest, BulletHitsPerLimbAndState) {
    struct Case {
        const char* limb;
        float health;
        bool dead;
        float damage;
        float health_after;
        int headshots;
        int limb_hits;
        int hit_sounds;
    };
    const Case cases[] = {
        // 11 x damage on the head, as two hits.
        {"Body/Head", 100.0f, false, 10.0f, -10.0f, 1, 0, 2},
        {"Body/Head", 500.0f, false, 10.0f, 390.0f, 1, 0, 2},
        // On a dead enemy nothing is raised, but both hits still land.
        {"Body/Head", -10.0f, true, 10.0f, -120.0f, 0, 0, 2},
        // Health equal to the damage scores although the enemy survives at 0.
        {"Body/LeftArm", 10.0f, false, 10.0f, 0.0f, 0, 1, 1},
        {"LeftLeg", 30.0f, false, 10.0f, 20.0f, 0, 0, 1},
        {"Body", 5.0f, false, 10.0f, -5.0f, 0, 1, 1},
        {"Body/RightArm", -5.0f, true, 10.0f, -15.0f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limb) + " at " + std::to_string(c.health));
        EnemyScript* enemy = Waiting(c.health, c.dead);
        engine::Object* bullet = MakeBullet(c.damage);
        int headshots = headshots_, limb_hits = limb_hits_, sounds = HitSounds(enemy);
        EnemyLimb* limb = Limb(enemy, c.limb);
        ASSERT_NE(limb, nullptr);
        Strike(*limb, *bullet);
        EXPECT_FLOAT_EQ(enemy->Health, c.health_after);
        EXPECT_EQ(headshots_ - headshots, c.headshots);
        EXPECT_EQ(limb_hits_ - limb_hits, c.limb_hits);
        EXPECT_EQ(HitSounds(enemy) - sounds, c.hit_sounds);
        EXPECT_EQ(enemy->Dead, c.health_after < 0.0f);
        EXPECT_FALSE(bullet->ActiveSelf());
        EXPECT_EQ(limb->bullet.Get(), bullet->GetComponent<BulletScript>());
        EXPECT_TRUE(enemy->Particle->IsEmitting());
        EXPECT_EQ(enemy->Particle->GetTransform().Position(), limb->GetTransform().Position());
    }
}

TEST_F(EnemyLimbTest, ABulletThatAnotherLimbSwitchedOffDoesNoMoreHarm) {
    EnemyScript* enemy = Waiting(100.0f);
    engine::Object* bullet = MakeBullet(10.0f);
    Strike(*Limb(enemy, "Body"), *bullet);
    Strike(*Limb(enemy, "Body/LeftArm"), *bullet);  // the same step's second contact
    EXPECT_FLOAT_EQ(enemy->Health, 90.0f);
}

TEST_F(EnemyLimbTest, ArrowEntriesCarryOrHurtLikeBullets) {
    struct Case {
        const char* limb;
        bool arrow_as_bullet;
        float health;
        bool dead;
        float health_after;
        bool carried;
        bool copy_left;  // the arrow switched off and a copy of it in the limb
        int headshots;
        int limb_hits;
    };
    constexpr float kArrowDamage = 60.0f;
    const Case cases[] = {
        // A non-lethal arrow in the head still carries the enemy off, and kills it.
        {"Body/Head", false, 100.0f, false, 100.0f - 1000.0f, true, false, 1, 0},
        {"Body/LeftArm", false, 50.0f, false, 50.0f - 1000.0f, true, false, 0, 1},
        // Not lethal (the test is strict): it only wounds, and stays as a copy.
        {"Body/LeftArm", false, 60.0f, false, 0.0f, false, true, 0, 1},
        {"LeftLeg", false, 100.0f, false, 40.0f, false, true, 0, 1},
        // A dead enemy not yet carried is picked up.
        {"RightLeg", false, -5.0f, true, -1005.0f, true, false, 0, 1},
        // Arrows as bullets: the head adds 10000, nothing is ever carried off.
        {"Body/Head", true, 100.0f, false, 100.0f - 60.0f - 10000.0f, false, true, 1, 0},
        {"Body/RightArm", true, 50.0f, false, -10.0f, false, true, 0, 1},
        {"Body/RightArm", true, 500.0f, false, 440.0f, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limb) + " at " + std::to_string(c.health) +
                     (c.arrow_as_bullet ? " as bullet" : ""));
        EnemyScript* enemy = Waiting(c.health, c.dead);
        enemy->ArrowAsBullet = c.arrow_as_bullet;
        EnemyLimb* limb = Limb(enemy, c.limb);
        engine::Object* arrow = MakeArrow(kArrowDamage, limb->GetTransform().Position());
        int headshots = headshots_, limb_hits = limb_hits_;
        Enter(*limb, *arrow);
        EXPECT_FLOAT_EQ(enemy->Health, c.health_after);
        EXPECT_EQ(enemy->Dead, c.health_after < 0.0f);
        EXPECT_EQ(enemy->FollowingArrow, c.carried);
        EXPECT_EQ(limb->following_arrow, c.carried);
        EXPECT_EQ(enemy->Arrow.Get(), arrow);
        EXPECT_EQ(limb->ArrowTransform.Get(), arrow);
        EXPECT_EQ(arrow->ActiveSelf(), !c.copy_left);
        EXPECT_EQ(limb->GetObject().FindChild("Stuck Arrow") != nullptr, c.copy_left);
        EXPECT_EQ(headshots_ - headshots, c.headshots);
        EXPECT_EQ(limb_hits_ - limb_hits, c.limb_hits);
        if (c.copy_left) {
            EXPECT_FLOAT_EQ(enemy->ExplosionForce, 40.0f);  // the arrow's Force
            EXPECT_FLOAT_EQ(enemy->ExplosionRadius, 20.0f);
        }
        if (c.carried) {
            ASSERT_TRUE(enemy->ArrowParent);
            EXPECT_EQ(enemy->GetObject().Parent(), enemy->ArrowParent.Get());
            EXPECT_EQ(enemy->ArrowLimb.Get(), &limb->GetObject());
        }
    }
}

TEST_F(EnemyLimbTest, AnArrowCopyShowsAtTheArrowsPlaceAndSize) {
    EnemyScript* enemy = Waiting(500.0f);
    EnemyLimb* arm = Limb(enemy, "Body/LeftArm");
    engine::Vec3 at = arm->GetTransform().Position() + engine::Vec3(0.0f, 0.1f, 0.0f);
    engine::Object* arrow = MakeArrow(10.0f, at);
    arrow->transform.SetEulerAngles({0.0f, 30.0f, 0.0f});
    Enter(*arm, *arrow);
    engine::Object* copy = arm->GetObject().FindChild("Stuck Arrow");
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(glm::distance(copy->transform.Position(), at), 0.0f, 1e-5f);
    EXPECT_NEAR(copy->transform.LossyScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(copy->transform.EulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(EnemyLimbTest, ACarriedEnemyIgnoresFurtherArrowsAndTheSameArrowTwice) {
    EnemyScript* enemy = Waiting(10.0f);
    EnemyLimb* head = Limb(enemy, "Body/Head");
    engine::Object* first = MakeArrow(60.0f, head->GetTransform().Position());
    Enter(*head, *first);
    float health = enemy->Health;
    int sounds = HitSounds(enemy), events = headshots_ + limb_hits_;
    Enter(*Limb(enemy, "LeftLeg"), *MakeArrow(60.0f));
    Enter(*Limb(enemy, "Body/LeftArm"), *MakeArrow(1.0f));
    Enter(*head, *first);
    EXPECT_FLOAT_EQ(enemy->Health, health);
    EXPECT_EQ(HitSounds(enemy), sounds);
    EXPECT_EQ(headshots_ + limb_hits_, events);

    // Without a proxy the enemy is not carried, but its limb still takes an
    // arrow only once although both its colliders report it.
    EnemyScript* other = Waiting(10.0f);
    other->ArrowProxy = nullptr;
    EnemyLimb* leg = Limb(other, "LeftLeg");
    engine::Object* arrow = MakeArrow(60.0f);
    Enter(*leg, *arrow);
    Enter(*leg, *arrow);
    EXPECT_FALSE(other->FollowingArrow);
    EXPECT_TRUE(leg->following_arrow);
    EXPECT_FLOAT_EQ(other->Health, 10.0f - 1000.0f);
}

TEST_F(EnemyLimbTest, OnlyRealArrowsAndThePlayerCount) {
    EnemyScript* enemy = Waiting(100.0f);
    EnemyLimb* arm = Limb(enemy, "Body/RightArm");
    engine::Object* marker = Make("Direction Marker");  // the route's markers are tagged "Arrow"
    marker->SetTag("Arrow");
    marker->AddComponent<engine::BoxCollider>();
    Enter(*arm, *marker);
    engine::Object* switched_off = MakeArrow(500.0f);
    switched_off->SetActive(false);
    Enter(*arm, *switched_off);
    EXPECT_FLOAT_EQ(enemy->Health, 100.0f);
    EXPECT_FALSE(enemy->FollowingArrow);

    engine::Object* player = Make("Player");
    player->SetTag("Player");
    player->AddComponent<engine::BoxCollider>()->IsTrigger = true;
    enemy->Run();
    Enter(*arm, *player);
    EXPECT_FALSE(enemy->isRunning);
    EXPECT_TRUE(enemy->EnemyAnimator->GetBool("TakeOut"));
    EXPECT_FALSE(enemy->EnemyAnimator->GetBool("Run"));
}

// The arrow takes the enemy along through its proxy; when it sticks the limb is
// frozen where the arrow is and the rest of the body hangs limp from it.
TEST_F(EnemyLimbTest, AnArrowCarriesTheEnemyAndPinsItWhereItSticks) {
    EnemyScript* enemy = Waiting(10.0f);
    EnemyLimb* arm = Limb(enemy, "Body/LeftArm");
    engine::Object* arrow = MakeArrow(60.0f, arm->GetTransform().Position());
    Enter(*arm, *arrow);
    EXPECT_FALSE(enemy->Ragdoll->IsRagdoll());  // rigid with the proxy while carried
    engine::Vec3 root_start = enemy->GetTransform().Position();
    engine::Vec3 arrow_start = arrow->transform.Position();
    for (int frame = 1; frame <= 32; ++frame) {
        arrow->transform.SetPosition(arrow_start + engine::Vec3(0.0f, 0.0f, 0.1f * frame));
        Step();
    }
    EXPECT_NEAR(enemy->GetTransform().Position().z - root_start.z, 3.2f, 1e-3f);
    EXPECT_NEAR(glm::distance(arm->GetTransform().Position(), arrow->transform.Position()), 0.0f,
                1e-3f);
    EXPECT_EQ(enemy->ArrowParent->Parent(), &enemy->Stage->GetObject());

    arrow->GetComponent<ArrowScript>()->stuck = true;
    Step();
    EXPECT_TRUE(arm->stuck);
    EXPECT_TRUE(enemy->Ragdoll->IsRagdoll());
    engine::RigidBody* body = arm->rb.Get();
    EXPECT_TRUE(body->FreezePositionX && body->FreezePositionY && body->FreezePositionZ);
    EXPECT_TRUE(body->FreezeRotationX && body->FreezeRotationY && body->FreezeRotationZ);
    float leg_height = enemy->GetObject().FindChild("LeftLeg")->transform.Position().y;
    Step(64);
    EXPECT_NEAR(glm::distance(arm->GetTransform().Position(), arrow->transform.Position()), 0.0f,
                1e-3f);
    EXPECT_LT(enemy->GetObject().FindChild("LeftLeg")->transform.Position().y, leg_height - 0.2f);
}

// Carried, the body is rigid and kinematic: nothing stops it going into the ground
// with an arrow that flies lower than where it struck. It keeps its height
// instead (an arrow that climbs lifts it), and only the pinned limb goes to the
// arrow where it sticks.
TEST_F(EnemyLimbTest, AnArrowFlyingLowCarriesItsEnemyAlongTheGroundNotThroughIt) {
    EnemyScript* enemy = Waiting(10.0f);
    EnemyLimb* arm = Limb(enemy, "Body/LeftArm");
    engine::Object* arrow = MakeArrow(60.0f, arm->GetTransform().Position());
    Enter(*arm, *arrow);
    const float feet = enemy->GetTransform().Position().y;
    const engine::Vec3 start = arrow->transform.Position();
    const engine::Vec3 arm_in_body =
        arm->GetTransform().Position() - enemy->GetTransform().Position();
    for (int frame = 1; frame <= 20; ++frame) {
        arrow->transform.SetPosition(start + engine::Vec3(0.0f, -0.05f * frame, 0.1f * frame));
        Step();
        ASSERT_NEAR(enemy->GetTransform().Position().y, feet, 1e-4f) << frame;
    }
    EXPECT_NEAR(enemy->GetTransform().Position().z - start.z, 2.0f - arm_in_body.z, 0.2f);
    // The arm stays in its place on the body while carried.
    EXPECT_LT(glm::distance(arm->GetTransform().Position() - enemy->GetTransform().Position(),
                            arm_in_body),
              1e-3f);
    for (int frame = 1; frame <= 5; ++frame) {
        arrow->transform.SetPosition(arrow->transform.Position() + engine::Vec3(0, 0.3f, 0));
        Step();
    }
    EXPECT_NEAR(enemy->GetTransform().Position().y, feet + arrow->transform.Position().y - start.y,
                1e-3f);

    arrow->GetComponent<ArrowScript>()->stuck = true;
    Step(2);
    EXPECT_TRUE(arm->stuck);
    EXPECT_LT(glm::distance(arm->GetTransform().Position(), arrow->transform.Position()), 1e-3f);
}

// Carrying is for a rigid body. A sliceable enemy dies limp (and the slicing arrow
// that kills it cuts it): carried off, it would be teleported along through walls
// and the ground. The arrow flies on and the body falls where it was struck.
TEST_F(EnemyLimbTest, ALimpBodyIsNotCarriedOff) {
    EnemyScript* enemy = Waiting(10.0f);
    enemy->Sliceable = true;
    enemy->GetObject().AddComponent<engine::CharacterSlicer>();
    EnemyLimb* arm = Limb(enemy, "Body/LeftArm");
    engine::Object* arrow = MakeArrow(60.0f, arm->GetTransform().Position());
    Enter(*arm, *arrow);
    const engine::Vec3 root = enemy->GetTransform().Position();
    const engine::Vec3 start = arrow->transform.Position();
    for (int frame = 1; frame <= 10; ++frame) {
        arrow->transform.SetPosition(start + engine::Vec3(0.0f, 0.0f, 0.3f * frame));
        Step();
    }
    EXPECT_FALSE(arm->following_arrow);
    EXPECT_NEAR(glm::distance(enemy->GetTransform().Position(), root), 0.0f, 1e-4f);
    EXPECT_GT(glm::distance(arm->GetTransform().Position(), arrow->transform.Position()), 1.5f);
    arrow->GetComponent<ArrowScript>()->stuck = true;
    Step(2);
    EXPECT_FALSE(arm->stuck);
    EXPECT_FALSE(arm->rb->FreezePositionY);
}

// A pooled arrow leaves the wall when it is fired again, or when its pool takes it
// back: what it pinned falls free where it hung, and is neither dragged after the
// arrow nor held at the old spot; the next enemy it takes goes with it alone.
TEST_F(EnemyLimbTest, APinnedEnemyFallsFreeWhenItsArrowIsFiredAgain) {
    struct Case {
        const char* what;
        bool recycled;  // switched off by its pool rather than fired at once
    };
    for (Case c : {Case{"fired again", false}, Case{"taken back by its pool", true}}) {
        SCOPED_TRACE(c.what);
        EnemyScript* enemy = Waiting(10.0f);
        EnemyLimb* arm = Limb(enemy, "Body/LeftArm");
        engine::Object* arrow = MakeArrow(60.0f, arm->GetTransform().Position());
        auto* script = arrow->GetComponent<ArrowScript>();
        Enter(*arm, *arrow);
        engine::Object* wall = Make("Wall");
        wall->SetTag("Wall");
        wall->transform.SetPosition({0, 0, -50});  // out of reach: only the hook sticks it
        auto* wall_box = wall->AddComponent<engine::BoxCollider>();
        engine::ComponentHooks::TriggerEnter(*script, *wall_box);
        Step(3);
        ASSERT_TRUE(arm->stuck);
        ASSERT_TRUE(arm->rb->FreezePositionY);
        engine::Vec3 pinned = arm->GetTransform().Position();
        engine::Vec3 root = enemy->GetTransform().Position();

        if (c.recycled) {
            arrow->SetActive(false);
        } else {
            script->Rearm();
        }
        engine::Vec3 muzzle = pinned + engine::Vec3(0.0f, 3.0f, -20.0f);
        arrow->transform.SetPosition(muzzle);
        Step();
        EXPECT_FALSE(arm->following_arrow);
        EXPECT_FALSE(arm->rb->FreezePositionX || arm->rb->FreezePositionY ||
                     arm->rb->FreezePositionZ || arm->rb->FreezeRotationX);
        EXPECT_TRUE(enemy->Ragdoll->IsRagdoll());
        EXPECT_NEAR(glm::distance(enemy->GetTransform().Position(), root), 0.0f, 1e-4f);
        Step(30);
        EXPECT_GT(glm::distance(arm->GetTransform().Position(), muzzle), 10.0f);
        EXPECT_LT(arm->GetTransform().Position().y, pinned.y - 0.3f);  // it falls

        if (c.recycled) continue;
        // Its next flight carries the next enemy, and that one only.
        EnemyScript* next = Waiting(10.0f);
        EnemyLimb* next_arm = Limb(next, "Body/LeftArm");
        arrow->transform.SetPosition(next_arm->GetTransform().Position());
        Enter(*next_arm, *arrow);
        engine::Vec3 fallen = arm->GetTransform().Position();
        for (int frame = 1; frame <= 10; ++frame) {
            arrow->transform.SetPosition(arrow->transform.Position() + engine::Vec3(0, 0, 0.2f));
            Step();
        }
        EXPECT_NEAR(glm::distance(next_arm->GetTransform().Position(), arrow->transform.Position()),
                    0.0f, 1e-3f);
        EXPECT_GT(glm::distance(arm->GetTransform().Position(), arrow->transform.Position()), 1.0f);
        EXPECT_LT(std::abs(arm->GetTransform().Position().z - fallen.z), 0.3f);
    }
}

// A carrying arrow that leaves the air before it sticks (a tougher figure behind
// takes it as a bullet, it is destroyed, or the weapon's pool fires it again
// from the muzzle) leaves nothing to pin the body to: it goes limp where it is
// and falls, instead of hanging there upright in its animation's pose or being
// dragged along by the arrow's next flight; nothing is frozen.
TEST_F(EnemyLimbTest, ABodyWhoseCarryingArrowLeavesTheAirFallsLimpWhereItIs) {
    // Fired again: a code-flown arrow's fall clock starts afresh (here from close
    // by); a physics-flown one only jumps back to the muzzle.
    enum class Loss { TakenByATougherFigure, Destroyed, FlownAgainByItsCode, FiredAgainByPhysics };
    for (Loss loss : {Loss::TakenByATougherFigure, Loss::Destroyed, Loss::FlownAgainByItsCode,
                      Loss::FiredAgainByPhysics}) {
        SCOPED_TRACE(static_cast<int>(loss));
        EnemyScript* carried = Waiting(10.0f);
        EnemyScript* tough = Waiting(500.0f);
        EnemyLimb* arm = Limb(carried, "Body/LeftArm");
        engine::Object* arrow = MakeArrow(60.0f, arm->GetTransform().Position());
        auto* flight = arrow->GetComponent<ArrowScript>();
        if (loss == Loss::FlownAgainByItsCode) flight->Launch(0.0f);  // the clock runs, no move
        Enter(*arm, *arrow);
        ASSERT_TRUE(carried->Dead);
        ASSERT_TRUE(arm->following_arrow);
        Step(4);
        ASSERT_FALSE(carried->Ragdoll->IsRagdoll());  // still carried, rigid

        switch (loss) {
            case Loss::TakenByATougherFigure:
                Enter(*Limb(tough, "Body/RightArm"), *arrow);
                ASSERT_FALSE(arrow->ActiveInHierarchy());  // hurt like a bullet, switched off
                EXPECT_FALSE(tough->Dead);
                break;
            case Loss::Destroyed:
                World().Destroy(arrow);
                break;
            case Loss::FlownAgainByItsCode:
            case Loss::FiredAgainByPhysics: {
                flight->Rearm();
                float back = loss == Loss::FlownAgainByItsCode ? 0.5f : 8.0f;
                arrow->transform.SetPosition(arrow->transform.Position() -
                                             engine::Vec3(0.0f, 0.0f, back));
                break;
            }
        }
        engine::Vec3 left = arm->GetTransform().Position();
        float leg_height = carried->GetObject().FindChild("LeftLeg")->transform.Position().y;
        Step();
        EXPECT_TRUE(carried->Ragdoll->IsRagdoll());
        EXPECT_FALSE(arm->following_arrow);
        EXPECT_FALSE(arm->stuck);
        EXPECT_FALSE(arm->rb->FreezePositionY);
        Step(64);
        EXPECT_LT(carried->GetObject().FindChild("LeftLeg")->transform.Position().y,
                  leg_height - 0.2f);
        engine::Vec3 drift = arm->GetTransform().Position() - left;
        EXPECT_LT(glm::length(engine::Vec2(drift.x, drift.z)), 1.0f);  // fell, not dragged
    }
}

TEST_F(EnemyLimbTest, TheTorsoHandsCarryingArrowsToItsProxyAndIsNeverFrozen) {
    struct Case {
        bool with_proxy;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.with_proxy ? "with proxy" : "without proxy");
        EnemyScript* enemy = Waiting(10.0f);
        EnemyLimb* torso = Limb(enemy, "Body");
        EnemyLimb* proxy = Limb(enemy, "Body/LeftArm");
        ASSERT_TRUE(torso->Torso);
        ASSERT_EQ(torso->TorsoProxy.Get(), proxy);
        if (!c.with_proxy) torso->TorsoProxy = nullptr;
        engine::Object* arrow = MakeArrow(60.0f, torso->GetTransform().Position());
        Enter(*torso, *arrow);
        EnemyLimb* carrier = c.with_proxy ? proxy : torso;
        EXPECT_TRUE(carrier->following_arrow);
        EXPECT_EQ(enemy->ArrowLimb.Get(), &carrier->GetObject());
        EXPECT_EQ(torso->following_arrow, !c.with_proxy);
        arrow->GetComponent<ArrowScript>()->stuck = true;
        Step();
        EXPECT_TRUE(carrier->stuck);
        EXPECT_EQ(carrier->rb->FreezePositionY, c.with_proxy);  // the torso itself never
        EXPECT_FALSE(torso->rb->FreezePositionY);
        EXPECT_TRUE(enemy->Ragdoll->IsRagdoll());
    }
}

TEST_F(EnemyLimbTest, TheStatsTriggerHurtsOnlyRunningOrAttackingEnemies) {
    struct Case {
        const char* state;
        bool running;
        bool attacking;
        bool dead;
        bool hurt;
    };
    const Case cases[] = {
        {"waiting", false, false, false, false},
        {"running", true, false, false, true},
        {"attacking", false, true, false, true},
        // The volume stays upright where a dead enemy stood while its body falls:
        // it lets bullets through to whoever is behind.
        {"dead while attacking", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EnemyScript* enemy = Waiting(100.0f);
        enemy->isRunning = c.running;
        enemy->isAttacking = c.attacking;
        enemy->Dead = c.dead;
        auto* stats = enemy->GetObject().GetComponentInChildren<EnemyStats>();
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->EnemyObject.Get(), enemy);
        engine::Object* bullet = MakeBullet(25.0f);
        int events = headshots_ + limb_hits_;
        Enter(*stats, *bullet);
        EXPECT_FLOAT_EQ(enemy->Health, c.hurt ? 75.0f : 100.0f);
        EXPECT_EQ(bullet->ActiveSelf(), !c.hurt);
        EXPECT_EQ(headshots_ + limb_hits_, events);
    }
}

TEST_F(EnemyLimbTest, ThePlayerInTheStatsTriggerStopsTheEnemyButNotItsAnimation) {
    EnemyScript* enemy = Waiting(100.0f);
    enemy->Run();
    engine::Object* player = Make("Player");
    player->SetTag("Player");
    player->AddComponent<engine::BoxCollider>()->IsTrigger = true;
    Enter(*enemy->GetObject().GetComponentInChildren<EnemyStats>(), *player);
    EXPECT_FALSE(enemy->isRunning);
    EXPECT_TRUE(enemy->isAttacking);
    EXPECT_TRUE(enemy->EnemyAnimator->GetBool("Run"));
    EXPECT_FALSE(enemy->EnemyAnimator->GetBool("TakeOut"));
}

}  // namespace
}  // namespace game_test
