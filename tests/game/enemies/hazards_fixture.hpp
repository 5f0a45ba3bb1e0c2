#pragma once
// The enemies' world with the hazards' templates: copies of any content
// template, bullets struck straight at a part, and the events hazards raise.

#include <string>

#include "enemies_fixture.hpp"
#include "game/enemies/enemy_dismemberable.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/hostage_script.hpp"
#include "game/enemies/target_script.hpp"

namespace game_test {

class HazardsWorld : public EnemiesWorld {
  protected:
    HazardsWorld() {
        ExplosiveBarrel::OnExplosion.Add([this] {
            explosion_times_.push_back(Now());
            explosion_real_times_.push_back(World().GetTime().RealNow());
        });
        TargetScript::OnTargetHit.Add([this] { ++targets_hit_; });
        GameManager::OnChangeGameStatus.Add([this](GameStatus status) {
            if (status == GameStatus::gameover) ++gameovers_;
        });
    }

    double Now() { return World().GetTime().Now(); }

    engine::Object* AddCopy(const std::string& file, engine::Object* parent,
                            engine::Vec3 position = engine::Vec3(0.0f)) {
        engine::TemplateRef figure = content_->LoadTemplate(file, problems_);
        EXPECT_NE(figure, nullptr) << testing::PrintToString(problems_.Formatted());
        engine::Object* root = World().Instantiate(*figure, parent);
        root->transform.SetLocalPosition(position);
        return root;
    }

    // A bullet's contact with `part`, as the physics reports it to the part's components.
    void Shoot(engine::Object& part, engine::Object& bullet) {
        engine::Contact contact;
        contact.struck_object = &bullet;
        contact.this_collider = part.GetComponent<engine::Collider>();
        contact.other_collider = bullet.GetComponent<engine::Collider>();
        contact.point_count = 1;
        for (const auto& component : part.Components())
            engine::ComponentHooks::Contact(*component, contact);
    }
    void Shoot(engine::Object& part) { Shoot(part, *MakeBullet(20.0f)); }

    std::vector<double> explosion_times_;  // game time
    std::vector<double> explosion_real_times_;
    int targets_hit_ = 0;
    int gameovers_ = 0;
};

}  // namespace game_test
