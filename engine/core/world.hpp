#pragma once
// The world: scenes, their objects and components, time, timed routines and the
// frame loop. One world is current at a time (World::Current()); game code reaches
// it through static helpers (Time, FindFirst, Destroy...).
//
// One frame, in order:
//   1. engine systems read input;  2. time advances;  3. the main-thread queue runs;
//   4. OnStart for components that have not started;
//   5. fixed steps of 0.02 s of scaled time: OnFixedStep, then each system's step
//      (physics, then its contact and trigger entries);
//   6. OnFrame in execution order;  7. timed routines whose wait is over;
//   8. systems after routines (animation);  9. OnAfterFrame;  10. systems render;
//   11. deferred destruction;  12. a requested scene load.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/hook_list.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/core/problem.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scratch.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/main_thread_queue.hpp"

namespace engine {

// A subsystem the frame loop drives (input, physics, animation, rendering).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void BeforeFrame() {}
    virtual void FixedStep(float /*step_seconds*/) {}
    virtual void AfterRoutines() {}
    virtual void Render() {}
    // Each frame of a paused world, in place of everything but BeforeFrame and
    // Render: the interface still lays out and takes taps (a pause overlay's buttons).
    virtual void WhilePaused() {}
};

// How to build one scene. `build` fills a scene that is not yet live and reports
// into `problems`; returning false (with every problem there) leaves the current
// scene untouched. The warnings of a build that succeeds are logged.
struct SceneSource {
    using Build = std::function<bool(Scene& scene, Problems& problems)>;

    SceneSource() = default;
    SceneSource(std::string name, std::string path, Build build)
        : name(std::move(name)), path(std::move(path)), build(std::move(build)) {}
    // A build that reports ready-made lines instead (scenes built in code): each
    // line is an error, printed as written.
    template <class F>
    requires(!std::is_invocable_v<F&, Scene&, Problems&> &&
             std::is_invocable_r_v<bool, F&, Scene&, std::vector<std::string>&>)
        SceneSource(std::string name, std::string path, F build)
        : SceneSource(std::move(name), std::move(path), FromLines(std::move(build))) {}

    std::string name;
    std::string path;
    Build build;

  private:
    static Build FromLines(std::function<bool(Scene&, std::vector<std::string>&)> build);
};

class World {
  public:
    explicit World(std::unique_ptr<Clock> clock = std::make_unique<FixedStepClock>());
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    // Objects ---------------------------------------------------------------
    // A new root (or child of `parent`) in the active scene, or in the parent's scene.
    Object* CreateObject(std::string name, Object* parent = nullptr);
    // Deferred to the end of the frame; reads keep working until then.
    void Destroy(Object* object);
    void Destroy(Component* component);
    // Moves the object's tree (from its root) to the scene that survives loads.
    void MarkPersistent(Object* object);

    std::shared_ptr<ObjectTemplate> CreateTemplate(std::string name);
    // A copy at a world position and rotation (under `parent` if given).
    Object* Instantiate(const ObjectTemplate& source, Vec3 position, Quat rotation,
                        Object* parent = nullptr);
    // A copy under `parent` (or a root) keeping the template's local placement.
    Object* Instantiate(const ObjectTemplate& source, Object* parent = nullptr);
    // A copy of a live object, placed like Instantiate(template, parent).
    Object* Instantiate(const Object& source, Object* parent = nullptr);

    // For loaders: a copy of `source` attached nowhere, not live, no hook run.
    std::unique_ptr<Object> CloneDetached(const Object& source);
    // Puts a detached tree under `parent` (a scene or template object) or, without
    // a parent, among the roots of `scene` (the active scene when null). Runs no hook:
    // a loader filling a scene that is not live yet wants exactly that.
    Object* Adopt(std::unique_ptr<Object> tree, Object* parent, Scene* scene);

    // Searches over the loaded scenes (active, then persistent), in scene order,
    // among objects active in the hierarchy.
    template <class T>
    T* FindFirst() const;
    template <class T>
    std::vector<T*> FindAll() const;
    Object* FindObject(std::string_view name) const;
    std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;

    // Scenes ----------------------------------------------------------------
    void SetBuildList(std::vector<SceneSource> scenes) { build_list_ = std::move(scenes); }
    const std::vector<SceneSource>& BuildList() const { return build_list_; }
    // Asks for a single load at the end of this frame (the last request wins).
    void LoadScene(int build_index);
    void LoadScene(SceneSource source, int build_index = -1);
    // Loads at once (outside a frame: start-up and tests). False when the scene
    // could not be built; the old scene is then kept and LastLoadProblems() says why.
    bool LoadSceneNow(int build_index);
    bool LoadSceneNow(const SceneSource& source, int build_index = -1);
    // Every problem of the last load that failed, warnings too; a load that
    // succeeds clears them.
    const Problems& LastLoadProblems() const { return last_load_problems_; }
    // The same, formatted as `file:line:column: pointer: message` for printing.
    const std::vector<std::string>& LastLoadErrors() const { return last_load_errors_; }
    Scene& ActiveScene() const { return *active_; }
    Scene& PersistentScene() const { return *persistent_; }
    // Raised each time a scene has finished loading (after OnCreated/OnEnabled of
    // its components, before their OnStart).
    Event<Scene&>& SceneLoaded() { return scene_loaded_; }
    // Raised when a requested load failed (the old scene stays), with
    // LastLoadErrors(); LastLoadProblems() holds the same problems whole.
    Event<const std::vector<std::string>&>& SceneLoadFailed() { return scene_load_failed_; }

    // Frame -----------------------------------------------------------------
    // A frame of play; while paused, only input, the interface (WhilePaused),
    // drawing, deferred destruction and a requested load.
    void Frame();
    // A paused world keeps its time (scaled and real), physics, routines,
    // animation and every component hook where they stood; it goes on exactly
    // from there. A scene load ends the pause.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Raised with the new state on every change.
    Event<bool>& PauseChanged() { return pause_changed_; }
    void RunFrames(int count);
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    // The world's own instance of a system (physics, animation...), made on first
    // use as T(World&) and driven by the frame loop from then on. It outlives every
    // scene object of the world, so components may reach it until they are destroyed.
    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;

    TimeState& GetTime() { return time_; }
    const TimeState& GetTime() const { return time_; }
    RoutineScheduler& Routines() { return routines_; }
    MainThreadQueue& MainThread() { return main_thread_; }
    // Components that take part in OnFrame now (types without OnFrame never do).
    std::size_t FrameHookCount() const { return frame_hooks_.Size(); }
    // Counts the tags that objects of this world took: a lookup by tag cached
    // by its user is fresh while this stays the same.
    uint64_t TagChanges() const { return tag_changes_; }
    // Counts the moves of objects to another parent or place among their
    // siblings: what depends on the shape of the tree is fresh while it stays.
    uint64_t HierarchyChanges() const { return hierarchy_changes_; }

  private:
    friend class Object;
    friend class Component;

    template <class F>
    void ForEachSystem(F&& call);
    void Attached(Component& component);
    void ActiveChanged(Object& object, bool was_active);
    void Wake(std::span<Component* const> scene_order);
    void WakeTree(Object& root);
    void Enable(Component& component);
    void Disable(Component& component);
    void RegisterHooks(Component& component);
    void UnregisterHooks(Component& component);
    void RunStarts();
    void ProcessDestroyQueue();
    void DestroyNow(Object& object);
    void DestroyNow(Component& component);
    void Release(Object& object);
    void Release(Component& component);
    void DestroySceneNow(Scene& scene);
    bool BuildAndSwap(const SceneSource& source, int build_index);
    void PausedFrame();
    void EndFrame();  // deferred destruction, then a requested load
    void FailLoad(Problems problems);
    Object* Copy(const Object& source, Object* parent);
    // Every component of `root`'s tree, in scene order, appended to `out`.
    static void CollectComponents(Object& root, std::vector<Component*>& out);

    TimeState time_;
    RoutineScheduler routines_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> owned_systems_;
    MainThreadQueue main_thread_;
    Event<Scene&> scene_loaded_;
    Event<const std::vector<std::string>&> scene_load_failed_;
    Event<bool> pause_changed_;
    bool paused_ = false;
    std::vector<EngineSystem*> systems_;
    std::vector<SceneSource> build_list_;
    Problems last_load_problems_;
    std::vector<std::string> last_load_errors_;  // last_load_problems_, formatted
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    HookList frame_hooks_;
    HookList after_frame_hooks_;
    HookList fixed_hooks_;
    std::vector<Component*> start_queue_;
    struct DestroyRequest {
        Handle handle;
        bool is_component;
    };
    std::vector<DestroyRequest> destroy_queue_;
    std::optional<std::pair<SceneSource, int>> pending_load_;
    uint64_t next_sequence_ = 1;
    uint64_t tag_changes_ = 0;
    uint64_t hierarchy_changes_ = 0;
    // Activation, starts and destruction run hooks that may come back to them.
    struct WakeEntry {
        int order;
        uint32_t position;  // in scene order: ties keep it
        Component* component;
    };
    ScratchVectors<Component*> component_scratch_;
    ScratchVectors<WakeEntry> wake_scratch_;
    ScratchVectors<Handle> handle_scratch_;
    ScratchVectors<DestroyRequest> destroy_scratch_;
};

// Game-facing shorthands over the current world.
template <class T>
T* FindFirst() {
    return World::Current().FindFirst<T>();
}
template <class T>
std::vector<T*> FindAll() {
    return World::Current().FindAll<T>();
}
inline void Destroy(Object* object) {
    World::Current().Destroy(object);
}
inline void Destroy(Component* component) {
    World::Current().Destroy(component);
}

template <class T>
T& World::System() {
    if (T* found = FindSystem<T>()) return *found;
    auto made = std::make_unique<T>(*this);
    T& system = *made;
    owned_systems_.emplace_back(std::type_index(typeid(T)), std::move(made));
    AddSystem(&system);
    return system;
}

template <class T>
T* World::FindSystem() const {
    for (const auto& [type, system] : owned_systems_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(system.get());
    return nullptr;
}

template <class T>
T* World::FindFirst() const {
    T* found = nullptr;
    auto visit = [&](Object& object) {
        if (found || !object.ActiveInHierarchy()) return false;
        found = object.GetComponent<T>();
        return found == nullptr;
    };
    active_->VisitObjects(visit);
    if (!found) persistent_->VisitObjects(visit);
    return found;
}

template <class T>
std::vector<T*> World::FindAll() const {
    std::vector<T*> found;
    auto visit = [&](Object& object) {
        if (!object.ActiveInHierarchy()) return false;
        object.AppendComponents(found);
        return true;
    };
    active_->VisitObjects(visit);
    persistent_->VisitObjects(visit);
    return found;
}

}  // namespace engine
