#pragma once
// A headless world for game components: a store in memory, the game's statics
// at their program-start values, and every flow type registered.

#include <memory>

#include "engine/data/type_registry.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/register.hpp"
#include "headless_world.hpp"

namespace game_test {

class GameWorld : public testing_support::HeadlessWorld {
  protected:
    GameWorld() {
        RegisterFlowTypes(engine::TypeRegistry::Global());
        GameManager::ResetStatics();
        HiddenCanvasScript::ResetStatics();
        engine::Store::Use(store_.get());
    }
    ~GameWorld() override {
        world_.reset();
        engine::Store::Use(nullptr);
        GameManager::ResetStatics();
        HiddenCanvasScript::ResetStatics();
    }

    // A frame clock whose durations are exact in binary, so that real-time
    // arithmetic in the tests is exact too.
    void UseExactFrames(double seconds = 1.0 / 64.0) {
        world_ = std::make_unique<engine::World>(std::make_unique<engine::FixedStepClock>(seconds));
    }

    GameManager* MakeGameManager() { return Make("Game")->AddComponent<GameManager>(); }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
};

}  // namespace game_test
