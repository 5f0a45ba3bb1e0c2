/*
 * Ends the game when a bullet strikes a hostage: a member script finds its hostage among its
 * parents at creation and passes bullet contacts on to Die.
 */
#include "game/enemies/hostage_script.hpp"

#include "engine/core/object.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/physics/contact.hpp"
#include "game/flow/game_manager.hpp"

void HostageScript::Die() {
    // Ragdoll and canvas are both optional; a hostage without them still ends the game.
    if (auto* ragdoll = GetObject().GetComponent<engine::Ragdoll>()) ragdoll->Disconnect();
    if (SaveMeCanvas) SaveMeCanvas->SetActive(false);
    GameManager::ChangeGameStatus(GameStatus::gameover);
}

void HostageMemberScript::OnCreated() {
    Hostage = GetObject().GetComponentInParent<HostageScript>();
}

// The bullet flies on: the hostage does not stop it.
void HostageMemberScript::OnContact(const engine::Contact& contact) {
    engine::Object* struck = contact.struck_object;
    if (struck && struck->CompareTag("Bullet"))
        if (HostageScript* hostage = Hostage.Get()) hostage->Die();
}
