// The dismemberable enemy: hits counted per part, limbs that come off once and
// the reactions to them, torso damage, death by the head, and a barrel's tearing
// everything off at once.

#include <gmock/gmock.h>

#include "engine/animation/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "hazards_fixture.hpp"

namespace game_test {
namespace {

// Shoots a dismemberable enemy apart and checks what each loss leaves behind: loose copies, hidden
// meshes, blood, animator flags, health and the stage's list of enemies. A test calls Started
// before the other helpers, because it builds the enemy they work on and sets stage_, which
// Removals reads. Bullets go in through Shoot or ShootOff and a barrel's blast through
// ShootOffAllMembers; the tests then compare the state of the enemy, its EnemyDismemberment and
// its animator. Tests that loop over cases destroy stage_ before the next enemy is built.
struct Part {
    EnemyMember member;
    const char* shootable;  // the part that bullets strike
    const char* dummy;      // its loose copy
};
// Paths start at the enemy's root: arms and head hang under Body, the legs directly under the
// root. The head's loose copy is Pieces, not Dummy.
constexpr Part kParts[] = {
    {EnemyMember::leftarm, "Body/LeftArm", "Body/LeftArm/Dummy"},
    {EnemyMember::rightarm, "Body/RightArm", "Body/RightArm/Dummy"},
    {EnemyMember::leftleg, "LeftLeg", "LeftLeg/Dummy"},
    {EnemyMember::rightleg, "RightLeg", "RightLeg/Dummy"},
    {EnemyMember::head, "Body/Head", "Body/Head/Pieces"},
};

class DismemberableTest : public HazardsWorld {
  protected:
    // A dismemberable gunner in a woken stage of its own, started.
    EnemyDismemberable* Started(const char* file = "templates/enemies/dismemberable.json",
                                int amount_of_hits = 3) {
        stage_ = MakeStage();
        engine::Object* root = AddCopy(file, stage_);
        // The enemy is put on the stage's list by hand, so that a death can be seen taking it off
        // again.
        stage_->GetComponent<EnemyStage>()->Enemies.emplace_back(root);
        // Set before the Step that starts the enemy, so the chosen count is in place from its
        // first frame.
        root->GetComponent<EnemyDismemberment>()->AmountOfHits = amount_of_hits;
        Step();
        return root->GetComponent<EnemyDismemberable>();
    }
    static EnemyDismemberment& Removal(EnemyDismemberable* enemy) {
        return *enemy->GetObject().GetComponent<EnemyDismemberment>();
    }
    static engine::Object& PartOf(EnemyDismemberable* enemy, const char* path) {
        engine::Object* part = enemy->GetObject().FindChild(path);
        EXPECT_NE(part, nullptr) << path;
        return *part;
    }
    // Removes the part only if the bullets reach AmountOfHits, 3 unless Started was told
    // otherwise; with 2 the part is damaged but stays on.
    void ShootOff(EnemyDismemberable* enemy, const char* path, int bullets) {
        for (int i = 0; i < bullets; ++i)
            Shoot(PartOf(enemy, path));
    }
    static bool MeshShown(EnemyDismemberable* enemy, const char* part) {
        return PartOf(enemy, (std::string(part) + "/Mesh").c_str())
            .GetComponent<engine::MeshRenderer>()
            ->Enabled();
    }
    // The first collider that is no trigger decides. A part without one also gives false, so a
    // false result means something only after an earlier true one.
    static bool SolidOn(engine::Object& part) {
        for (engine::Collider* collider : part.GetComponents<engine::Collider>())
            if (!collider->IsTrigger) return collider->Enabled();
        return false;
    }
    static bool Param(EnemyDismemberable* enemy, const char* name) {
        return enemy->EnemyAnimator->GetBool(name);
    }
    // Counts the enemies still on the stage's list, not those taken off it, so the death of the
    // only enemy shows as 0.
    int Removals() const {
        return static_cast<int>(stage_->GetComponent<EnemyStage>()->Enemies.size());
    }

    // The latest stage Started built. The world owns it, so after Destroy the pointer is stale
    // until Started runs again.
    engine::Object* stage_ = nullptr;
};

TEST_F(DismemberableTest, EachPartComesOffAtExactlyItsAmountOfHitsAndOnlyOnce) {
    for (const Part& part : kParts) {
        SCOPED_TRACE(part.shootable);
        EnemyDismemberable* enemy = Started();
        engine::Object& shootable = PartOf(enemy, part.shootable);
        // Looked up before any shot: once thrown off, the copy has no parent and a search from the
        // enemy would no longer find it.
        engine::Object* dummy = enemy->GetObject().FindChild(part.dummy);
        ASSERT_NE(dummy, nullptr);
        const float health = enemy->Health;
        ShootOff(enemy, part.shootable, 2);
        EXPECT_FALSE(dummy->ActiveSelf());
        EXPECT_TRUE(SolidOn(shootable));
        Shoot(shootable);  // the third
        EXPECT_TRUE(dummy->ActiveInHierarchy());
        EXPECT_EQ(dummy->Parent(), nullptr);  // thrown off, no longer part of the body
        EXPECT_FALSE(SolidOn(shootable));
        EXPECT_EQ(shootable.GetComponent<ShootableLimbScript>()->hits, 3);
        // Later bullets count but take nothing more off (its collider is off in play).
        Shoot(shootable);
        EXPECT_EQ(shootable.GetComponent<ShootableLimbScript>()->hits, 4);
        EXPECT_EQ(enemy->Health, health);  // parts other than the torso never hurt
        // The head kills through the Dead flag alone: health is still at its starting value here.
        EXPECT_EQ(enemy->Dead, part.member == EnemyMember::head);
        world_->Destroy(stage_);
        Step();
    }
}

TEST_F(DismemberableTest, ARemovedLimbHidesItsMeshBleedsAndShakesTheBody) {
    EnemyDismemberable* enemy = Started();
    ShootOff(enemy, "Body/LeftArm", 3);
    EXPECT_FALSE(MeshShown(enemy, "Body/LeftArm"));
    EXPECT_TRUE(MeshShown(enemy, "Body/RightArm"));
    // The blood is a child of the enemy, where the arm came off.
    int blood = 0;
    for (engine::Object* child : enemy->GetObject().Children())
        if (child->Name() == "Blood Spray") ++blood;
    EXPECT_EQ(blood, 1);
    // Checked with the left arm already off: a lost limb stays in Members.
    EXPECT_EQ(Removal(enemy).Members.size(), 6u);  // every active body part, not the dummies
    for (const auto& body : Removal(enemy).Members)
        EXPECT_EQ(body->GetObject().Name() == "Dummy", false);
}

TEST_F(DismemberableTest, TheTorsoLoses50ABulletWhateverItsDamageAndDiesBelowZero) {
    EnemyDismemberable* enemy = Started();
    ASSERT_EQ(enemy->Health, 100.0f);
    // Damages of 1 and 500 lie on both sides of 50. Were the bullet's own damage used, health
    // would end at 100 - 1 - 500 = -401 instead of 100 - 50 - 50 = 0.
    Shoot(PartOf(enemy, "Body"), *MakeBullet(1.0f));
    Shoot(PartOf(enemy, "Body"), *MakeBullet(500.0f));
    EXPECT_EQ(enemy->Health, 0.0f);
    EXPECT_FALSE(enemy->Dead);  // exactly 0 lives
    Shoot(PartOf(enemy, "Body"));
    EXPECT_TRUE(enemy->Dead);
    EXPECT_TRUE(enemy->Ragdoll->IsRagdoll());
    EXPECT_EQ(Removals(), 0);
    EXPECT_EQ(GameManager::TimeScale, 1.0f);
    // Gives a slow-down time to reach the engine's own scale, which is checked apart from
    // GameManager's.
    Step(10);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);  // torso deaths start no slow motion
}

TEST_F(DismemberableTest, LegsLostAndTheReactions) {
    struct Case {
        std::vector<const char*> parts;
        int minus_legs;
        bool jump, crawl, dead;
    };
    // Jump goes with exactly one lost leg on a living enemy, Crawl with a count of two. Arms add
    // nothing to minus_legs.
    const Case cases[] = {
        {{"LeftLeg"}, 1, true, false, false},
        {{"RightLeg"}, 1, true, false, false},
        {{"LeftLeg", "RightLeg"}, 2, false, true, false},  // crawling clears the stumble
        {{"Body/LeftArm", "Body/RightArm"}, 0, false, false, false},
        {{"Body/Head"}, 1, false, false, true},
        // The head counts as a leg: a dead enemy that had lost one leg crawls.
        {{"RightLeg", "Body/Head"}, 2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parts));
        EnemyDismemberable* enemy = Started();
        for (const char* part : c.parts)
            ShootOff(enemy, part, 3);
        EXPECT_EQ(Removal(enemy).minus_legs, c.minus_legs);
        EXPECT_EQ(Param(enemy, "Jump"), c.jump);
        EXPECT_EQ(Param(enemy, "Crawl"), c.crawl);
        EXPECT_EQ(enemy->Dead, c.dead);
        // The enemy and its EnemyDismemberment each keep a death flag, and the two must agree.
        EXPECT_EQ(Removal(enemy).dead, c.dead);
        world_->Destroy(stage_);
        Step();
    }
}

TEST_F(DismemberableTest, WithoutItsRightArmAGunnerDropsItsGunAndNeverShowsOneAgain) {
    EnemyDismemberable* enemy = Started();
    engine::Object* gun = enemy->GunObject.Get();
    ASSERT_NE(gun, nullptr);
    // The gun has to be shown once while the arm is on, or its staying hidden at the end would
    // prove nothing about the arm.
    enemy->ShowGun();
    ASSERT_TRUE(gun->ActiveSelf());
    ShootOff(enemy, "Body/RightArm", 3);
    EXPECT_EQ(gun->Parent(), nullptr);
    EXPECT_NE(gun->GetComponent<engine::RigidBody>(), nullptr);  // it falls
    EXPECT_TRUE(Param(enemy, "Punch"));
    EXPECT_FALSE(Param(enemy, "Shoot"));
    EXPECT_TRUE(Removal(enemy).RightArmOff);
    // The dropped gun is still active, so it is switched off by hand; only then can ShowGun be
    // seen to leave it alone.
    gun->SetActive(false);
    enemy->ShowGun();
    EXPECT_FALSE(gun->ActiveSelf());
    EXPECT_FALSE(Param(enemy, "Shoot"));  // ShowGun asks for no shot either
}

TEST_F(DismemberableTest, AZombieLosingItsRightArmChangesOnlyItsAnimation) {
    EnemyDismemberable* zombie = Started("templates/enemies/zombie.json");
    ASSERT_TRUE(zombie->Zombie);
    // The same three shots as for the gunner, but here the gun must keep its parent and get no
    // RigidBody.
    engine::Object* gun = zombie->GetObject().FindChild("Body/RightArm/Gun");
    ShootOff(zombie, "Body/RightArm", 3);
    EXPECT_TRUE(Param(zombie, "Punch"));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->Parent(), &PartOf(zombie, "Body/RightArm"));
    EXPECT_EQ(gun->GetComponent<engine::RigidBody>(), nullptr);
    // Without pieces the head's copy comes loose but stays with the body, unbloodied.
    engine::Object* head = zombie->GetObject().FindChild("Body/Head/Dummy");
    ShootOff(zombie, "Body/Head", 3);
    EXPECT_TRUE(head->ActiveInHierarchy());
    EXPECT_EQ(head->Parent(), &PartOf(zombie, "Body/Head"));
}

TEST_F(DismemberableTest, LosingTheHeadKillsAndSlowsTimeDownWhenAsked) {
    EnemyDismemberable* enemy = Started();
    // Slow motion depends on this flag, so a template without it stops the test here instead of
    // failing at the time scale.
    ASSERT_TRUE(enemy->TurnOnSlowMotionWhenDie);
    ShootOff(enemy, "Body/Head", 3);
    EXPECT_TRUE(enemy->Dead);
    EXPECT_EQ(Removals(), 0);
    EXPECT_TRUE(enemy->Ragdoll->IsRagdoll());
    EXPECT_FALSE(MeshShown(enemy, "Body/Head"));
    // The scale is read after 20 steps and only against an upper bound, so the test does not fix
    // the exact speed.
    Step(20);
    EXPECT_LT(engine::Time::TimeScale(), 0.5f);
}

TEST_F(DismemberableTest, ABarrelTearsEverythingOffWithoutCrawling) {
    EnemyDismemberable* enemy = Started();
    Removal(enemy).ShootOffAllMembers();
    for (const Part& part : kParts)
        EXPECT_EQ(enemy->GetObject().FindChild(part.dummy), nullptr) << part.dummy;  // all detached
    // Two legs and the head make 3. By bullets a count of 2 already sets Crawl; the blast must
    // not.
    EXPECT_EQ(Removal(enemy).minus_legs, 3);
    EXPECT_FALSE(Param(enemy, "Crawl"));
    EXPECT_TRUE(enemy->Dead);
    EXPECT_TRUE(Removal(enemy).dead);
}

// Limbs already off are released, pushed and bled again, and the body shaken again.
TEST_F(DismemberableTest, AnExplosionAfterALimbReleasesItsCopyAgain) {
    EnemyDismemberable* enemy = Started();
    ShootOff(enemy, "Body/LeftArm", 3);
    // Looks at the enemy's direct children only; each name that matches adds 1.
    auto blood = [&] {
        int count = 0;
        for (engine::Object* child : enemy->GetObject().Children())
            count += child->Name() == "Blood Spray";
        return count;
    };
    ASSERT_EQ(blood(), 1);
    Removal(enemy).ShootOffAllMembers();
    EXPECT_EQ(blood(), 1 + 4 + 1);  // the left arm again, the three others, the head's pieces
    // The arm released twice adds nothing here: the two legs and the head still make 3.
    EXPECT_EQ(Removal(enemy).minus_legs, 3);
}

TEST_F(DismemberableTest, AnExplosionAfterTheHeadChangesNothingButItsFlag) {
    EnemyDismemberable* enemy = Started();
    ShootOff(enemy, "Body/Head", 3);
    engine::Object* arm = enemy->GetObject().FindChild("Body/LeftArm/Dummy");
    Removal(enemy).ShootOffAllMembers();
    EXPECT_TRUE(Removal(enemy).explosion);
    // Only the head's own 1 is counted. Had the blast gone on to the legs, this would be 3.
    EXPECT_EQ(Removal(enemy).minus_legs, 1);
    EXPECT_FALSE(arm->ActiveSelf());
    EXPECT_TRUE(MeshShown(enemy, "Body/LeftArm"));
}

TEST_F(DismemberableTest, AWokenEnemyRunsStopsAtPlayerRadiusAndItsShotsHurtNoOne) {
    engine::Object* player = Make("Player");
    player->SetTag("Player");
    player->transform.SetPosition({0, 0, -6});
    EnemyDismemberable* enemy = Started();
    int shots = 0;
    EnemyDismemberable::OnEnemyShot.Add([&] { ++shots; });
    enemy->Run();
    enemy->SetPlayer(nullptr);  // no controller: the object tagged "Player"
    ASSERT_EQ(enemy->Player.Get(), player);
    // The limit of 400 steps ends the loop for an enemy that never stops, and the check on
    // isRunning then fails.
    for (int i = 0; i < 400 && enemy->isRunning; ++i)
        Step();
    EXPECT_FALSE(enemy->isRunning);
    float distance = glm::distance(enemy->GetTransform().Position(), player->transform.Position());
    EXPECT_LT(distance, enemy->PlayerRadius);
    // Together with the upper bound this leaves a band 0.2 wide just inside PlayerRadius: the
    // enemy must stop on crossing it, not run on to the player.
    EXPECT_GT(distance, enemy->PlayerRadius - 0.2f);
    // The enemy shoots only after it has stopped, so it gets 200 more steps to fire at least once.
    Step(200);
    EXPECT_GT(shots, 0);
    EXPECT_EQ(shots_, 0);  // the standard enemy's event, which the player counts
}

}  // namespace
}  // namespace game_test
