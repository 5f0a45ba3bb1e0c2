#pragma once
// The base of every behaviour on a scene object.
//
// The engine calls the hooks below; each has an empty default. What exists when:
// - OnCreated: the object and all objects of its scene are built and their
//   fields set; other components may not have been created yet (execution order
//   decides). Runs once, the first time the object is active in the hierarchy.
// - OnEnabled / OnDisabled: each time the component starts or stops being live
//   (enabled on an object active in the hierarchy).
// - OnStart: once, before the component's first frame; every component created
//   with the same scene has had OnCreated by then.
// - OnFrame / OnAfterFrame: every frame while live, after OnStart.
// - OnFixedStep: every fixed step of scaled time while live.
// - OnContact / OnTriggerEnter / OnTriggerExit: after the physics step that found them.
// - OnDestroyed: once, at the end of the frame in which destruction was asked,
//   only for components that had OnCreated.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component_type.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Object;
class Transform;
class World;
class Collider;
struct Contact;

class Component {
  public:
    Component() = default;
    // Copies keep the designer-visible state (enabled flag and the subclass's
    // fields); identity, lifecycle and routines belong to the original only.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    Handle GetHandle() const { return handle_; }
    const ComponentType& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and taking part in the frame.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroyRequested() const { return destroy_requested_; }

    // Shorthands for the same calls on the owning object.
    template <class T>
    T* GetComponent() const;
    bool CompareTag(std::string_view tag) const;

    // Timed routines owned by this component. The first step runs inside StartRoutine.
    // A routine cannot start while the object is inactive (it is dropped with a warning).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    // Also safe from inside one of this component's routines: that routine ends at its
    // next wait.
    void StopAllRoutines();
    std::size_t RunningRoutineCount() const { return routine_count_; }

  protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnContact(const Contact&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

  private:
    friend class World;
    friend class Object;
    friend class ComponentHooks;
    friend class RoutineScheduler;

    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    Handle handle_;
    uint64_t sequence_ = 0;  // scene order: creation order across the world
    int order_ = 0;          // execution order, cached from the type
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;
    bool start_queued_ = false;
    bool destroy_requested_ = false;
    bool destroyed_ = false;
    // The routines it owns, linked through their slots (starting one allocates no list).
    struct RoutineSlot* first_routine_ = nullptr;
    std::size_t routine_count_ = 0;
};

// The engine's way of calling hooks from outside the class (the physics and
// animation layers deliver contacts and events through it).
class ComponentHooks {
  public:
    static void Contact(Component& c, const struct Contact& contact) { c.OnContact(contact); }
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void Frame(Component& c) { c.OnFrame(); }
    static void AfterFrame(Component& c) { c.OnAfterFrame(); }
    static void FixedStep(Component& c) { c.OnFixedStep(); }
    static void Created(Component& c) { c.OnCreated(); }
    static void Enabled(Component& c) { c.OnEnabled(); }
    static void Start(Component& c) { c.OnStart(); }
    static void Disabled(Component& c) { c.OnDisabled(); }
    static void Destroyed(Component& c) { c.OnDestroyed(); }

    // A type overrides a hook when the member pointer no longer has Component's type;
    // one that hides its override (protected or private) cannot be named from here,
    // which also means it declared its own.
    template <class T>
    static uint32_t Overrides() {
        uint32_t bits = 0;
        if constexpr (requires { &T::OnFrame; }) {
            if (!std::is_same_v<decltype(&T::OnFrame), decltype(&Component::OnFrame)>)
                bits |= kHookFrame;
        } else {
            bits |= kHookFrame;
        }
        if constexpr (requires { &T::OnAfterFrame; }) {
            if (!std::is_same_v<decltype(&T::OnAfterFrame), decltype(&Component::OnAfterFrame)>)
                bits |= kHookAfterFrame;
        } else {
            bits |= kHookAfterFrame;
        }
        if constexpr (requires { &T::OnFixedStep; }) {
            if (!std::is_same_v<decltype(&T::OnFixedStep), decltype(&Component::OnFixedStep)>)
                bits |= kHookFixedStep;
        } else {
            bits |= kHookFixedStep;
        }
        return bits;
    }
};

template <class T>
uint32_t HooksOf() {
    return ComponentHooks::Overrides<T>();
}

}  // namespace engine
