// Explosive barrels: what the explosion reaches (strictly inside its radius),
// chains that wait each barrel's own delay in scaled time, lists gathered at
// creation, bodies gathered at the explosion, and a barrel that goes up once.

#include <gmock/gmock.h>

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "hazards_fixture.hpp"

namespace game_test {
namespace {

class BarrelTest : public HazardsWorld {
  protected:
    ExplosiveBarrel* AddBarrel(engine::Vec3 position, float radius = 4.0f, float delay = 0.5f,
                               engine::Object* parent = nullptr) {
        engine::Object* object =
            AddCopy("templates/hazards/explosive_barrel.json", parent, position);
        auto* barrel = object->GetComponent<ExplosiveBarrel>();
        barrel->ExplosionRadius = radius;
        barrel->ExplosionDelay = delay;
        return barrel;
    }
    engine::Object* MakeCrate(engine::Vec3 position) {
        engine::Object* crate = Make("Crate");
        crate->transform.SetPosition(position);
        crate->AddComponent<engine::RigidBody>()->UseGravity = false;
        crate->AddComponent<engine::BoxCollider>();
        return crate;
    }
};

TEST_F(BarrelTest, EveryDistanceTestIsStrict) {
    struct Case {
        float distance;
        bool reached;
    };
    const Case cases[] = {{3.99f, true}, {4.0f, false}, {4.5f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        engine::Object* stage = MakeStage();
        EnemyScript* enemy = AddEnemy(stage, {c.distance, 0, 0});
        engine::Object* figure =
            AddCopy("templates/enemies/dismemberable.json", stage, {0, 0, c.distance});
        ExplosiveBarrel* other = AddBarrel({0, 0, -c.distance});
        ExplosiveBarrel* barrel = AddBarrel({0, 0, 0});
        Step();
        barrel->Explode();
        EXPECT_EQ(enemy->Dead, c.reached);
        EXPECT_EQ(figure->GetComponent<EnemyDismemberment>()->explosion, c.reached);
        Step(120);  // a dismemberable's death slows time down
        EXPECT_EQ(other->exploded, c.reached);
        for (engine::Object* root : world_->ActiveScene().Roots())
            if (root->Name() != "Game") world_->Destroy(root);
        Step();
        explosion_times_.clear();
    }
}

TEST_F(BarrelTest, AnExplosionShowsHidesTheBarrelAndIsHeard) {
    ExplosiveBarrel* barrel = AddBarrel({0, 0.5f, 0});
    Step();
    barrel->Explode();
    EXPECT_TRUE(barrel->exploded);
    EXPECT_EQ(explosion_times_.size(), 1u);
    for (auto* renderer : barrel->GetObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        EXPECT_FALSE(renderer->Enabled());  // its markings go with it
    EXPECT_NE(world_->FindObject("Explosion"), nullptr);
    EXPECT_EQ(world_->FindObject("Explosion")->Parent(), nullptr);
    auto& backend =
        static_cast<engine::NullAudioBackend&>(World().System<engine::AudioSystem>().Backend());
    ASSERT_FALSE(backend.Plays().empty());
    EXPECT_TRUE(backend.Plays().back().one_shot);
    // Struck again, the barrel does nothing.
    engine::Contact contact;
    contact.struck_object = MakeBullet(20.0f);
    engine::ComponentHooks::Contact(*barrel, contact);
    EXPECT_EQ(explosion_times_.size(), 1u);
}

TEST_F(BarrelTest, BulletsAndArrowsSetItOffOtherThingsDoNot) {
    ExplosiveBarrel* barrel = AddBarrel({0, 0.5f, 0});
    Step();
    engine::Object* marker = Make("Direction Marker");
    marker->SetTag("Arrow");
    marker->AddComponent<engine::BoxCollider>()->IsTrigger = true;
    engine::ComponentHooks::TriggerEnter(*barrel, *marker->GetComponent<engine::Collider>());
    engine::Contact crate;
    crate.struck_object = MakeCrate({0, 0, 0});
    engine::ComponentHooks::Contact(*barrel, crate);
    EXPECT_FALSE(barrel->exploded);
    engine::Object* arrow = MakeArrow(10.0f);
    engine::ComponentHooks::TriggerEnter(*barrel, *arrow->GetComponent<engine::Collider>());
    EXPECT_TRUE(barrel->exploded);
}

// A, B and C each within the radius of the one before, C beyond A's.
TEST_F(BarrelTest, AChainWaitsEachBarrelsOwnDelayInScaledTime) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        // Created together, as a scene's barrels are, so that each lists the others.
        engine::Object* row = Make("Barrels");
        row->SetActive(false);
        ExplosiveBarrel* a = AddBarrel({0, 0, 0}, 3.0f, 0.25f, row);
        ExplosiveBarrel* b = AddBarrel({2.5f, 0, 0}, 3.0f, 0.5f, row);
        ExplosiveBarrel* c = AddBarrel({5.0f, 0, 0}, 3.0f, 0.75f, row);
        row->SetActive(true);
        Step();
        ASSERT_EQ(a->NearByBarrels.size(), 3u);
        engine::Time::SetTimeScale(scale);
        double start_real = World().GetTime().RealNow();
        a->Explode();
        for (int i = 0; i < 200 && !c->exploded; ++i)
            Step();
        ASSERT_TRUE(b->exploded && c->exploded);
        ASSERT_EQ(explosion_times_.size(), 3u);
        // In game time each waits its own delay; in real time slow motion stretches them.
        EXPECT_NEAR(explosion_times_[1] - explosion_times_[0], 0.5, kFrame);
        EXPECT_NEAR(explosion_times_[2] - explosion_times_[1], 0.75, kFrame);
        EXPECT_NEAR(explosion_real_times_[1] - start_real, 0.5 / scale, 2 * kFrame);
        EXPECT_NEAR(explosion_real_times_[2] - explosion_real_times_[1], 0.75 / scale, 2 * kFrame);
        explosion_times_.clear();
        explosion_real_times_.clear();
        engine::Time::SetTimeScale(1.0f);
        world_->Destroy(row);
        Step();
    }
}

// Two explosions within B's delay (A's, then C's) start two waits; B goes up once.
TEST_F(BarrelTest, ABarrelSetOffTwiceWithinItsDelayExplodesOnce) {
    engine::Object* row = Make("Barrels");
    row->SetActive(false);
    ExplosiveBarrel* a = AddBarrel({0, 0, 0}, 3.0f, 0.1f, row);
    ExplosiveBarrel* b = AddBarrel({2.0f, 0, 0}, 3.0f, 0.5f, row);
    ExplosiveBarrel* c = AddBarrel({4.0f, 0, 0}, 3.0f, 0.1f, row);
    row->SetActive(true);
    Step();
    a->Explode();
    c->Explode();
    Step(60);
    EXPECT_TRUE(b->exploded);
    EXPECT_EQ(explosion_times_.size(), 3u);
    // Struck while its wait runs: it explodes at once, and not again when the wait ends.
    ExplosiveBarrel* d = AddBarrel({20, 0, 0}, 3.0f, 0.3f);
    Step();
    d->ExplodeWithDelay();
    d->Explode();
    Step(40);
    EXPECT_EQ(explosion_times_.size(), 4u);
}

TEST_F(BarrelTest, ListsAreGatheredAtCreationAndBodiesAtTheExplosion) {
    engine::Object* stage = MakeStage();
    EnemyScript* gone = AddEnemy(stage, {1, 0, 0});
    ExplosiveBarrel* barrel = AddBarrel({0, 0, 0});
    EnemyScript* later = AddEnemy(stage, {-1, 0, 0});
    engine::Object* later_barrel =
        AddCopy("templates/hazards/explosive_barrel.json", nullptr, {0, 0, 1});
    engine::Object* crate = MakeCrate({0, 0.5f, 2});
    engine::Object* far_crate = MakeCrate({50, 0.5f, 0});
    Step();
    world_->Destroy(&gone->GetObject());
    Step();
    EXPECT_EQ(barrel->NearByEnemies.size(), 1u);  // the one destroyed since, absent now
    barrel->Explode();                            // skips it
    EXPECT_FALSE(later->Dead);                    // made after the barrel: not in its list
    Step(60);
    EXPECT_FALSE(later_barrel->GetComponent<ExplosiveBarrel>()->exploded);
    // Every body that is not a barrel's weighs 5, near or far; the near crate flew.
    EXPECT_EQ(crate->GetComponent<engine::RigidBody>()->Mass, ExplosiveBarrel::kBodyMass);
    EXPECT_EQ(far_crate->GetComponent<engine::RigidBody>()->Mass, ExplosiveBarrel::kBodyMass);
    EXPECT_EQ(later->GetObject().FindChild("Body")->GetComponent<engine::RigidBody>()->Mass,
              ExplosiveBarrel::kBodyMass);
    EXPECT_EQ(later_barrel->GetComponent<engine::RigidBody>()->Mass, 20.0f);
    EXPECT_GT(crate->transform.Position().z, 2.5f);
    EXPECT_NEAR(far_crate->transform.Position().x, 50.0f, 1e-4f);
}

}  // namespace
}  // namespace game_test
