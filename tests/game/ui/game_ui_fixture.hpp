#pragma once
// A headless game world for the interface components: the flow, audio, widget
// and game interface types registered globally (buttons call bound operations
// through the global registry), a screen of the canvas's reference size so that
// one canvas unit is one pixel, and taps made of scripted pointer presses.

#include <gtest/gtest.h>

#include <string>

#include "../flow/flow_fixture.hpp"
#include "engine/animation/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/input/pointer.hpp"
#include "engine/kits/register.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/progression/register.hpp"
#include "game/route/register_ambience.hpp"
#include "game/ui/register.hpp"
#include "game/weapons/register.hpp"

namespace game_test {

class GameUiWorld : public GameWorld {
  protected:
    GameUiWorld() {
        RegisterTypesOnce();
        engine::Screen::SetSize(1080, 1920);
    }
    ~GameUiWorld() override { engine::Screen::SetSize(720, 1280); }

    // A press and a release at `at` (screen pixels), one frame each.
    void Tap(engine::Vec2 at) {
        engine::PointerInput::Of(World()).QueueNow(engine::PointerAction::Down, at);
        Step();
        engine::PointerInput::Of(World()).QueueNow(engine::PointerAction::Up, at);
        Step();
    }
    // A tap on the middle of the object's rectangle as last laid out.
    void Tap(const engine::Object& widget) {
        auto* rect = widget.GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << widget.Name();
        ASSERT_GT(rect->CanvasScale(), 0.0f) << widget.Name() << " was never laid out";
        Tap(rect->ScreenRect().Center());
    }

    engine::Object* MakeCanvas() {
        engine::Object* canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        return canvas;
    }
    // A button image centred at `centre` (pixels from the canvas's bottom left).
    engine::Object* MakeButton(const std::string& name, engine::Object* canvas, engine::Vec2 centre,
                               engine::Vec2 size = {200, 100}) {
        engine::Object* object = Make(name, canvas);
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->AnchorMin = rect->AnchorMax = {0, 0};
        rect->AnchoredPosition = centre;
        rect->SizeDelta = size;
        object->AddComponent<engine::Image>();
        object->AddComponent<engine::Button>();
        return object;
    }

  private:
    static void RegisterTypesOnce() {
        static const bool registered = [] {
            engine::TypeRegistry& registry = engine::TypeRegistry::Global();
            engine::RegisterAudioTypes(registry);
            engine::RegisterRenderTypes(registry);
            engine::RegisterUiTypes(registry);
            RegisterGameUiTypes(registry);
            // The HUD's money and bar; the shop's weapons and what they are made of.
            RegisterProgressionTypes(registry);
            engine::RegisterPhysicsTypes(registry);
            engine::RegisterAnimationTypes(registry);
            engine::RegisterKitTypes(registry);
            RegisterWeaponTypes(registry);
            RegisterProgressAndAmbienceTypes(registry);
            return true;
        }();
        (void)registered;
    }
};

}  // namespace game_test
