/*
 * Shows one weapon model at a time on a turning stand. ChangeWeapon swaps the model, OnFrame turns
 * the stand, and WeaponOfferScript starts both off with its own weapon.
 */
#include "game/progression/model_preview.hpp"

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace {

void SetLayerOfTree(engine::Object& object, int layer) {
    object.SetLayer(layer);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        SetLayerOfTree(*object.Child(i), layer);
}

}  // namespace

void ModelPreview::ChangeWeapon(WeaponRef weapon) {
    engine::World& world = GetObject().GetWorld();
    if (engine::Object* old = CurrentModel.Get()) world.Destroy(old);
    // Cleared before the early returns, so an empty stand never keeps a handle to the old model.
    CurrentModel = nullptr;
    engine::Object* stand = WeaponContainer.Get();
    if (!stand || !weapon || !weapon->PreviewModel) return;
    engine::Object* model = world.Instantiate(*weapon->PreviewModel, stand);
    if (!model) return;
    SetLayerOfTree(*model, stand->Layer());
    CurrentModel = model;
}

void ModelPreview::TurnOn() {
    if (engine::Object* stand = WeaponContainer.Get()) stand->SetActive(true);
}

void ModelPreview::TurnOff() {
    if (engine::Object* stand = WeaponContainer.Get()) stand->SetActive(false);
}

void ModelPreview::OnFrame() {
    engine::Object* stand = WeaponContainer.Get();
    if (!stand) return;
    float degrees = RotationSpeed * 10.0f * engine::Time::DeltaTime();
    // The stand turns, not the model, so a new weapon takes over the current angle. A
    // RotationSpeed of 3 gives 30 degrees per second.
    if (degrees != 0.0f) stand->transform.Rotate(engine::Vec3{0.0f, 1.0f, 0.0f}, degrees);
}

void WeaponOfferScript::OnStart() {
    if (ModelPreview* preview = Preview.Get()) {
        preview->TurnOn();
        preview->ChangeWeapon(Weapon);
    }
}
