/*
 * Owns the scenes and drives what lives in them, frame by frame. Wake runs a component's first
 * hooks and queues its start, RunStarts starts it and registers its per-frame hooks, and
 * DestroyNow disables, notifies and frees it. Destroy and LoadScene only leave requests, which
 * EndFrame carries out after the frame's hooks have run. Hooks may call back into the world, so
 * the wake and start passes keep handles and resolve each one at its turn.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

// Worlds alive, oldest first; the newest is current. A world may be destroyed
// while a newer one lives (a test fixture replacing its world), so each one
// removes itself wherever it stands.
std::vector<World*>& LiveWorlds() {
    // Built on first use, so a world created during static initialization elsewhere still finds
    // the list ready.
    static std::vector<World*> worlds;
    return worlds;
}

}  // namespace

// Both scenes are live from the start, so a world is usable without loading anything. It becomes
// the current world last, once its scenes exist. The routine scheduler keeps a reference to time_,
// which therefore has to outlive it.
World::World(std::unique_ptr<Clock> clock) : time_(std::move(clock)), routines_(time_) {
    active_ = std::make_unique<Scene>(*this, "Untitled", "", -1);
    active_->live_ = true;
    persistent_ = std::make_unique<Scene>(*this, "Persistent", "", -1);
    persistent_->live_ = true;
    LiveWorlds().push_back(this);
}

// Objects go first, while both scenes still exist for their hooks to use; the queue then takes
// whatever those hooks asked to destroy. The world leaves the list last, so World::Current() still
// finds a world during the teardown.
World::~World() {
    DestroySceneNow(*active_);
    DestroySceneNow(*persistent_);
    ProcessDestroyQueue();
    active_.reset();
    persistent_.reset();
    std::erase(LiveWorlds(), this);
}

World& World::Current() {
    assert(!LiveWorlds().empty() && "no world exists: create an engine::World first");
    return *LiveWorlds().back();
}

World* World::TryCurrent() {
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// Objects -------------------------------------------------------------------

Object* World::CreateObject(std::string name, Object* parent) {
    // A child joins its parent's scene, which need not be the active one. A parent without a scene
    // falls back to the active scene.
    Scene& scene = parent && parent->GetScene() ? *parent->GetScene() : *active_;
    return scene.CreateObject(std::move(name), parent);
}

void World::Destroy(Object* object) {
    // The flag makes repeated requests for the same object count once. The queue holds a handle
    // rather than a pointer, because the object may be gone before its turn, for example with its
    // parent.
    if (!object || object->destroy_requested_) return;
    object->destroy_requested_ = true;
    destroy_queue_.push_back({object->GetHandle(), false});
}

void World::Destroy(Component* component) {
    if (!component || component->destroy_requested_) return;
    component->destroy_requested_ = true;
    // The true marks the handle as a component's; ProcessDestroyQueue picks its cast by it, since
    // a resolved handle is an untyped pointer.
    destroy_queue_.push_back({component->GetHandle(), true});
}

void World::MarkPersistent(Object* object) {
    if (!object || !object->GetScene()) return;
    // Persistence belongs to whole trees: marking a child moves its root and all that hangs below
    // it. A tree already in the persistent scene is left where it is.
    Object* root = object->Root();
    if (root->scene_ == persistent_.get()) return;
    std::unique_ptr<Object> owned = root->Detach();
    root->SetSceneRecursive(persistent_.get());
    root->AttachTo(nullptr, std::move(owned), -1);
}

std::shared_ptr<ObjectTemplate> World::CreateTemplate(std::string name) {
    return std::make_shared<ObjectTemplate>(*this, std::move(name));
}

Object* World::Instantiate(const ObjectTemplate& source, Vec3 position, Quat rotation,
                           Object* parent) {
    Object* copy = Copy(source.Root(), parent);
    // Placed before it is woken, so OnCreated and OnEnabled already see the final placement.
    // Position and rotation are in world space, even under a parent.
    copy->transform.SetPositionAndRotation(position, rotation);
    WakeTree(*copy);
    return copy;
}

Object* World::Instantiate(const ObjectTemplate& source, Object* parent) {
    // Without a given placement the copy keeps the source root's local values, now relative to the
    // new parent.
    Object* copy = Copy(source.Root(), parent);
    WakeTree(*copy);
    return copy;
}

Object* World::Instantiate(const Object& source, Object* parent) {
    Object* copy = Copy(source, parent);
    WakeTree(*copy);
    return copy;
}

namespace {

// Redirects references that point into the source tree to the matching part of
// the copy. Sources are entered before any component is copied, so a reference
// to a component that is copied later is still recognised.
class TreeRemap final : public CloneContext {
  public:
    void AddSource(Handle source) { targets_[source.index] = {source, Handle{}}; }
    void SetTarget(Handle source, Handle target) { targets_[source.index].second = target; }

    // Keeps the address of the reference, so the reference must not move or die before Apply has
    // run.
    void Noticed(RefBase& ref) override {
        auto found = targets_.find(ref.GetHandle().index);
        // The map is keyed by index alone, so the whole handle is compared as well: a reference
        // that merely shares an index with a source is left untouched.
        if (found != targets_.end() && found->second.first == ref.GetHandle())
            noticed_.push_back(&ref);
    }

    // Must run after all targets are set, or a reference could be given an empty handle.
    // References out of the tree were not noted and keep their target: in a copied room, a door's
    // link to its own hinge moves to the new hinge, a link to an object outside stays.
    void Apply() {
        for (RefBase* ref : noticed_)
            ref->SetHandle(targets_[ref->GetHandle().index].second);
    }

  private:
    std::unordered_map<uint32_t, std::pair<Handle, Handle>> targets_;
    std::vector<RefBase*> noticed_;
};

void CollectSources(const Object& source, TreeRemap& remap) {
    remap.AddSource(source.GetHandle());
    for (const auto& component : source.Components())
        remap.AddSource(component->GetHandle());
    for (std::size_t i = 0; i < source.ChildCount(); ++i)
        CollectSources(*source.Child(i), remap);
}

}  // namespace

// Works in two passes: first the objects, which gives each source object its counterpart, then the
// components, then the references between them. The result has no scene yet; Adopt gives it one.
std::unique_ptr<Object> World::CloneDetached(const Object& source) {
    TreeRemap remap;
    CollectSources(source, remap);
    // Built detached (not live) so that no hook runs before the whole copy exists.
    std::unique_ptr<Object> root;
    struct Pair {
        const Object* from;
        Object* to;
    };
    std::vector<Pair> pairs;
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse.
    auto copy_tree = [&](auto& self, const Object& from, Object* to_parent) -> void {
        std::unique_ptr<Object> copy(new Object(*this, from.Name()));
        Object* to = copy.get();
        to->tag_ = from.tag_;
        to->layer_ = from.layer_;
        to->active_self_ = from.active_self_;
        to->transform.SetLocalPlacement(from.transform.LocalPosition(),
                                        from.transform.LocalRotation(),
                                        from.transform.LocalScale());
        remap.SetTarget(from.GetHandle(), to->GetHandle());
        if (to_parent) {
            // Linked by hand instead of through AttachTo, since there is no scene to join yet;
            // Adopt later sets the scene and active state for the whole tree.
            to->parent_ = to_parent;
            to_parent->children_.push_back(std::move(copy));
        } else {
            root = std::move(copy);
        }
        pairs.push_back({&from, to});
        for (std::size_t i = 0; i < from.ChildCount(); ++i)
            self(self, *from.Child(i), to);
    };
    copy_tree(copy_tree, source, nullptr);

    // The context is set just around the component clones, whose references report to it while
    // they are copied, and is cleared before the references are rewritten.
    CloneContext::SetActive(&remap);
    for (const Pair& pair : pairs) {
        for (const auto& component : pair.from->Components()) {
            const ComponentType& type = component->Type();
            std::unique_ptr<Component> clone = type.clone(*component);
            Component* added = pair.to->AddComponent(std::move(clone), type);
            remap.SetTarget(component->GetHandle(), added->GetHandle());
        }
    }
    CloneContext::SetActive(nullptr);
    remap.Apply();
    return root;
}

Object* World::Adopt(std::unique_ptr<Object> tree, Object* parent, Scene* scene) {
    Object* adopted = tree.get();
    // A parent decides the scene even when it has none itself: a copy placed inside a template
    // stays outside any scene. Without a parent the given scene is used, then the active one.
    Scene* home = parent ? parent->scene_ : scene;
    if (!parent && !home) home = active_.get();
    adopted->SetSceneRecursive(home);
    adopted->AttachTo(parent, std::move(tree), -1);
    // MarkDirty returns early on a dirty transform, and a new one starts out dirty. Clearing the
    // flag first forces the walk, so the change count rises and descendants that were read while
    // detached are recomputed under the new parent.
    adopted->transform.dirty_ = false;
    adopted->transform.MarkDirty();
    adopted->RefreshActiveInHierarchy();
    return adopted;
}

Object* World::Copy(const Object& source, Object* parent) {
    return Adopt(CloneDetached(source), parent, nullptr);
}

// Gathers the components before any hook runs, so that hooks which add or remove objects do not
// disturb a walk of the tree.
void World::CollectComponents(Object& root, std::vector<Component*>& out) {
    root.VisitTree([&](Object& object) {
        for (const auto& component : object.components_)
            out.push_back(component.get());
        return true;
    });
}

// Lifecycle -----------------------------------------------------------------

void World::WakeTree(Object& root) {
    auto components = component_scratch_.Take();
    CollectComponents(root, *components);
    Wake(*components);
}

void World::Attached(Component& component) {
    Object& object = component.GetObject();
    Component* one = &component;
    // A component added to an inactive object, or to one that is not live, is left alone here;
    // ActiveChanged or the scene swap wakes it later.
    if (object.IsLive() && object.ActiveInHierarchy()) Wake({&one, 1});
}

void World::ActiveChanged(Object& object, bool was_active) {
    // Compares the state before with the state now: a switch that leaves the effective state as it
    // was, such as one under an inactive parent, runs no hooks.
    if (!object.IsLive() || was_active == object.ActiveInHierarchy()) return;
    auto components = component_scratch_.Take();
    CollectComponents(object, *components);
    if (object.ActiveInHierarchy()) {
        Wake(*components);
        return;
    }
    for (Component* component : *components) {
        if (component->live_) Disable(*component);
    }
    // A second loop, after all the disable hooks, so that a routine started by one of them on a
    // component of this tree is stopped as well.
    for (Component* component : *components)
        component->StopAllRoutines();
}

// Calls OnCreated (first time) and OnEnabled on components in execution order,
// then scene order. Each one is checked at its turn: an earlier hook may have
// deactivated, disabled or destroyed it.
void World::Wake(std::span<Component* const> scene_order) {
    auto handles = handle_scratch_.Take();
    {
        // This lease ends before the hooks run, so a nested Wake can reuse its buffer. The handles
        // were leased first because leases must be given back in reverse order.
        auto sorted = wake_scratch_.Take();
        for (Component* component : scene_order) {
            // Zero means never woken. Numbers are handed out in scene order, before the sort, so
            // components of equal execution order keep scene order in later passes too.
            if (component->sequence_ == 0) {
                // Fixed from here on: every hook of this component runs at this order.
                component->sequence_ = next_sequence_++;
                component->order_ = component->Type().execution_order;
            }
            sorted->push_back(
                {component->order_, static_cast<uint32_t>(sorted->size()), component});
        }
        std::sort(sorted->begin(), sorted->end(), [](const WakeEntry& a, const WakeEntry& b) {
            // The position breaks ties, which std::sort would otherwise leave in no fixed order:
            // orders 5, 0, 5 at positions 0, 1, 2 run as positions 1, 0, 2.
            return a.order != b.order ? a.order < b.order : a.position < b.position;
        });
        for (const WakeEntry& entry : *sorted)
            handles->push_back(entry.component->GetHandle());
    }
    for (Handle handle : *handles) {
        auto* component = static_cast<Component*>(HandleTable::Resolve(handle));
        if (!component) continue;
        Object& object = component->GetObject();
        if (!object.IsLive() || !object.ActiveInHierarchy()) continue;
        if (!component->created_) {
            component->created_ = true;
            ComponentHooks::Created(*component);
        }
        // Asked again because OnCreated may have switched the object or component off, or a nested
        // Wake may already have enabled this one.
        if (component->enabled_ && !component->live_ && object.ActiveInHierarchy())
            Enable(*component);
    }
}

void World::Enable(Component& component) {
    // Set before the hook runs, so that the hook sees the component as live and can disable it
    // again.
    component.live_ = true;
    if (!component.started_) {
        // A component disabled and enabled again before its start is still in the queue; the flag
        // keeps it from being added twice. Its per-frame hooks wait until Start has run.
        if (!component.start_queued_) {
            component.start_queued_ = true;
            start_queue_.push_back(&component);
        }
    } else {
        RegisterHooks(component);
    }
    ComponentHooks::Enabled(component);
}

void World::Disable(Component& component) {
    // Cleared before the hook, so that a deactivation triggered from inside it does not disable
    // this component a second time.
    component.live_ = false;
    if (component.started_) UnregisterHooks(component);
    ComponentHooks::Disabled(component);
}

void World::RegisterHooks(Component& component) {
    // The type's bit mask says which lists to join, so a component without per-frame hooks costs
    // nothing in the walks.
    uint32_t hooks = component.Type().hooks;
    if (hooks & kHookFrame) frame_hooks_.Add(component, component.order_, component.sequence_);
    if (hooks & kHookAfterFrame)
        after_frame_hooks_.Add(component, component.order_, component.sequence_);
    if (hooks & kHookFixedStep) fixed_hooks_.Add(component, component.order_, component.sequence_);
}

// Passes the same order and sequence that were used to add the component. Both are fixed at its
// first wake; changing them while it is registered would break the match.
void World::UnregisterHooks(Component& component) {
    uint32_t hooks = component.Type().hooks;
    if (hooks & kHookFrame) frame_hooks_.Remove(component, component.order_, component.sequence_);
    if (hooks & kHookAfterFrame)
        after_frame_hooks_.Remove(component, component.order_, component.sequence_);
    if (hooks & kHookFixedStep)
        fixed_hooks_.Remove(component, component.order_, component.sequence_);
}

void World::RunStarts() {
    // Start may create or enable further components, which queue up again; they are started in
    // this same call, before the frame's fixed steps.
    while (!start_queue_.empty()) {
        auto batch = component_scratch_.Take();
        batch->swap(start_queue_);  // the queue takes the lease's empty buffer
        // Sequences are unique: the order is total, so an unstable sort is exact.
        std::sort(batch->begin(), batch->end(), [](const Component* a, const Component* b) {
            return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
        });
        // Handles again, since a Start hook may lead to the end of a component later in the batch.
        auto handles = handle_scratch_.Take();
        for (Component* component : *batch)
            handles->push_back(component->GetHandle());
        for (Handle handle : *handles) {
            auto* component = static_cast<Component*>(HandleTable::Resolve(handle));
            if (!component) continue;
            // Cleared even if the start is skipped below: a component that is disabled now can
            // then queue again when it is next enabled.
            component->start_queued_ = false;
            if (!component->live_ || component->started_) continue;
            component->started_ = true;
            ComponentHooks::Start(*component);
            // If Start disabled its own component, it joins no list now; the next Enable registers
            // it, as it counts as started.
            if (component->live_) RegisterHooks(*component);
        }
    }
}

// Destruction ---------------------------------------------------------------

void World::ProcessDestroyQueue() {
    // OnDestroyed hooks may ask for more destruction: keep going until none is left.
    while (!destroy_queue_.empty()) {
        auto batch = destroy_scratch_.Take();
        // Leaves the queue empty, so requests made by hooks in this round collect there for the
        // next one without disturbing this loop.
        batch->swap(destroy_queue_);
        for (const DestroyRequest& request : *batch) {
            void* target = HandleTable::Resolve(request.handle);
            if (!target) continue;  // already gone with a destroyed parent
            if (request.is_component) {
                DestroyNow(*static_cast<Component*>(target));
            } else {
                DestroyNow(*static_cast<Object*>(target));
            }
        }
    }
}

// Goes in stages over the whole tree: disable all, notify all, release, then free. While the hooks
// run no part of this tree has been freed yet, so a parent's OnDestroyed can still reach its
// children.
void World::DestroyNow(Object& object) {
    auto components = component_scratch_.Take();
    CollectComponents(object, *components);
    for (Component* component : *components)
        if (component->live_) Disable(*component);
    for (Component* component : *components) {
        // A component that never got OnCreated gets no OnDestroyed either, and the flag keeps the
        // hook from running twice.
        if (component->created_ && !component->destroyed_) {
            component->destroyed_ = true;
            ComponentHooks::Destroyed(*component);
        }
    }
    // Clears what the hooks may have left behind, such as a routine started or a component enabled
    // again during OnDestroyed.
    Release(object);
    if (!object.parent_ && !object.scene_) return;  // a template root stays with its template
    // Takes ownership out of the parent or scene; the tree is freed when this pointer goes out of
    // scope.
    std::unique_ptr<Object> owned = object.Detach();
}

void World::DestroyNow(Component& component) {
    if (component.live_) Disable(component);
    if (component.created_ && !component.destroyed_) {
        component.destroyed_ = true;
        ComponentHooks::Destroyed(component);
    }
    Release(component);
    auto& list = component.object_->components_;
    // This frees the component, so the reference must not be used after it.
    std::erase_if(list, [&](const auto& owned) { return owned.get() == &component; });
}

void World::Release(Object& object) {
    object.VisitTree([&](Object& visited) {
        for (const auto& component : visited.components_)
            Release(*component);
        return true;
    });
}

// The silent counterpart of Disable: it takes the component out of the hook lists, the start queue
// and the scheduler without calling a hook.
void World::Release(Component& component) {
    if (component.live_) {
        component.live_ = false;
        if (component.started_) UnregisterHooks(component);
    }
    if (component.start_queued_) {
        // The start queue holds plain pointers. An entry left here would be read by RunStarts
        // after the component is freed.
        std::erase(start_queue_, &component);
        component.start_queued_ = false;
    }
    component.StopAllRoutines();
}

void World::DestroySceneNow(Scene& scene) {
    // The count is read anew each time because hooks may add or remove roots. Going from the back
    // also avoids shifting the remaining roots.
    while (scene.RootCount() > 0)
        DestroyNow(*scene.Root(scene.RootCount() - 1));
}

// Scenes --------------------------------------------------------------------

SceneSource::Build SceneSource::FromLines(
    std::function<bool(Scene&, std::vector<std::string>&)> build) {
    // Adapts a builder that reports plain lines: each line becomes an error, but success depends
    // on the builder's return value alone. With true, the lines are logged and the scene is used
    // all the same.
    return [build = std::move(build)](Scene& scene, Problems& problems) {
        std::vector<std::string> lines;
        bool built = build(scene, lines);
        for (std::string& line : lines)
            problems.Error("", "", std::move(line));
        return built;
    };
}

void World::LoadScene(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(build_list_.size())) {
        Log::Error("scene " + std::to_string(build_index) + " is not in the build list (0.." +
                   std::to_string(static_cast<int>(build_list_.size()) - 1) +
                   "); the current scene stays");
        return;
    }
    // Just a request, carried out by EndFrame. A later request in the same frame replaces it, so
    // the last one wins.
    pending_load_.emplace(build_list_[build_index], build_index);
}

void World::LoadScene(SceneSource source, int build_index) {
    pending_load_.emplace(std::move(source), build_index);
}

// Loads at once instead of at the end of the frame. A bad index is recorded as the last load's
// failure, where LoadScene logs it.
bool World::LoadSceneNow(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(build_list_.size())) {
        Problems problems;
        problems.Error("", "",
                       "scene " + std::to_string(build_index) + " is not in the build list");
        FailLoad(std::move(problems));
        return false;
    }
    return BuildAndSwap(build_list_[build_index], build_index);
}

bool World::LoadSceneNow(const SceneSource& source, int build_index) {
    return BuildAndSwap(source, build_index);
}

void World::FailLoad(Problems problems) {
    // The text is made before the problems are moved away.
    last_load_errors_ = problems.Formatted();
    last_load_problems_ = std::move(problems);
}

bool World::BuildAndSwap(const SceneSource& source, int build_index) {
    // Built beside the current scene, which stays untouched until the build has succeeded. Not
    // being live yet, the new scene runs no hooks meanwhile.
    auto scene = std::make_unique<Scene>(*this, source.name, source.path, build_index);
    Problems problems;
    bool built = source.build ? source.build(*scene, problems) : false;
    if (!source.build)
        problems.Error("", "", "scene \"" + source.name + "\" has no way to be built");
    if (!built) {
        // A failed load thus leaves at least one message, even if the builder gave no reason.
        if (problems.Empty())
            problems.Error("", "", "scene \"" + source.name + "\" could not be built");
        FailLoad(std::move(problems));
        return false;
    }
    // A build that succeeds has only warnings to tell (or errors it chose to pass over).
    for (const Problem& problem : problems.List()) {
        if (problem.severity == Severity::Warning) {
            Log::Warning(problem.Format());
        } else {
            Log::Error(problem.Format());
        }
    }
    last_load_problems_ = {};
    last_load_errors_.clear();
    SetPaused(false);  // the new scene starts in play
    // The old scene's hooks run while it is still the active one. Emptying the queue next settles
    // what they asked to destroy before the new scene takes over.
    DestroySceneNow(*active_);
    ProcessDestroyQueue();
    active_ = std::move(scene);
    active_->live_ = true;
    std::vector<Component*> components;
    // Collects the whole scene for a single Wake, so that execution order holds across all its
    // objects and not just within each one.
    active_->VisitObjects([&](Object& object) {
        object.RefreshActiveInHierarchy();
        for (const auto& component : object.components_)
            components.push_back(component.get());
        return true;
    });
    Wake(components);
    // Listeners find the objects created and enabled, but components still waiting in the start
    // queue get Start in the next unpaused frame.
    scene_loaded_.Raise(*active_);
    return true;
}

// Frame ---------------------------------------------------------------------

void World::AddSystem(EngineSystem* system) {
    // Kept as a plain pointer that the list does not own: a system has to be removed before it is
    // destroyed.
    systems_.push_back(system);
}

void World::RemoveSystem(EngineSystem* system) {
    std::erase(systems_, system);
}

// By index: a system made during a phase (World::System from inside a hook)
// grows the list; it joins the phases still to come in this frame.
template <class F>
void World::ForEachSystem(F&& call) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        call(*systems_[i]);
}

void World::SetPaused(bool paused) {
    // Setting the same state again neither touches the clock nor raises the event.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        time_.GetClock().Pause();
    else
        time_.GetClock().Resume();
    pause_changed_.Raise(paused);
}

void World::PausedFrame() {
    ForEachSystem([](EngineSystem& system) { system.WhilePaused(); });
    ForEachSystem([](EngineSystem& system) { system.Render(); });
}

void World::Frame() {
    ForEachSystem([](EngineSystem& system) { system.BeforeFrame(); });
    // Checked after BeforeFrame, so a pause or resume made there counts for this frame. A paused
    // frame still draws, destroys and loads, but time, hooks and routines stand still.
    if (paused_) {
        PausedFrame();
        EndFrame();
        return;
    }
    // Comes before the work below because hooks, waits and fixed steps all read this frame's
    // times.
    time_.BeginFrame();
    main_thread_.Drain();
    RunStarts();
    // May be zero or several. A frame of 0.05 s at scale 1, starting with an empty accumulator,
    // gives 2 steps of 0.02 s and carries 0.01 s over.
    int steps = time_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        fixed_hooks_.Walk([](Component& c) { ComponentHooks::FixedStep(c); });
        ForEachSystem([](EngineSystem& system) {
            system.FixedStep(static_cast<float>(TimeState::kFixedStepSeconds));
        });
    }
    frame_hooks_.Walk([](Component& c) { ComponentHooks::Frame(c); });
    // Routines run between the two hook lists: they see what this frame's OnFrame work did, and
    // the after-frame hooks see what the routines did.
    routines_.ResumeReady();
    ForEachSystem([](EngineSystem& system) { system.AfterRoutines(); });
    after_frame_hooks_.Walk([](Component& c) { ComponentHooks::AfterFrame(c); });
    ForEachSystem([](EngineSystem& system) { system.Render(); });
    EndFrame();
}

void World::EndFrame() {
    ProcessDestroyQueue();
    if (pending_load_) {
        auto [source, index] = std::move(*pending_load_);
        // Cleared before the build, so that a LoadScene call from a hook during the swap is kept
        // for the next EndFrame instead of being wiped.
        pending_load_.reset();
        if (!BuildAndSwap(source, index)) {
            // Whoever listens for failures reports them; otherwise the log does.
            if (scene_load_failed_.HandlerCount() == 0)
                for (const std::string& error : last_load_errors_)
                    Log::Error(error);
            scene_load_failed_.Raise(last_load_errors_);
        }
    }
}

void World::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

Object* World::FindObject(std::string_view name) const {
    Object* found = nullptr;
    auto visit = [&](Object& object) {
        // VisitObjects goes on to the next root whatever the visitor returns, so the check of
        // found keeps a later match from replacing the first.
        if (found || !object.ActiveInHierarchy()) return false;
        if (object.Name() == name) found = &object;
        return found == nullptr;
    };
    // A name with a slash, such as "Route/Waypoint 3", is a path from the roots; a plain name is
    // looked for at any depth. Both ways try the active scene before the persistent one.
    if (!name.empty() && name.find('/') != std::string_view::npos) {
        found = active_->Find(name);
        if (!found) found = persistent_->Find(name);
        return found && found->ActiveInHierarchy() ? found : nullptr;
    }
    active_->VisitObjects(visit);
    if (!found) persistent_->VisitObjects(visit);
    return found;
}

// Returns active objects only, those of the active scene first and then the persistent ones; the
// result is empty if nothing matches.
std::vector<Object*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> found;
    auto visit = [&](Object& object) {
        if (!object.ActiveInHierarchy()) return false;
        if (object.CompareTag(tag)) found.push_back(&object);
        return true;
    };
    active_->VisitObjects(visit);
    persistent_->VisitObjects(visit);
    return found;
}

}  // namespace engine
