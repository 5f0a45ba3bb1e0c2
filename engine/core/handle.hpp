#pragma once
// Generation-checked handles to scene objects and components.
//
// Every live object and component owns a slot in one process-wide table. A slot
// is released when its owner is really destroyed (at the end of the frame in
// which destruction was asked for) and reused later with a new generation, so a
// `Ref` to something destroyed reads as absent instead of dangling.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class Object;
class Component;

struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    friend bool operator==(Handle, Handle) = default;
    explicit operator bool() const { return index != 0; }
};

class HandleTable {
  public:
    static Handle Acquire(void* target);
    static void Release(Handle handle);
    // The pointer stored at Acquire, or nullptr when the handle is stale or null.
    static void* Resolve(Handle handle);
    static std::size_t LiveCount();
};

// While a template is being copied, every Ref that is copy-constructed is
// reported here so that references pointing inside the template can be
// redirected to the copy once all of it exists.
class RefBase;
class CloneContext {
  public:
    virtual ~CloneContext() = default;
    virtual void Noticed(RefBase& ref) = 0;
    static CloneContext* Active();
    static void SetActive(CloneContext* context);
};

class RefBase {
  public:
    RefBase() = default;
    RefBase(const RefBase& other) : handle_(other.handle_) {
        if (handle_ && CloneContext::Active()) CloneContext::Active()->Noticed(*this);
    }
    RefBase& operator=(const RefBase& other) = default;

    Handle GetHandle() const { return handle_; }
    void SetHandle(Handle handle) { handle_ = handle; }
    bool Alive() const { return HandleTable::Resolve(handle_) != nullptr; }

  protected:
    explicit RefBase(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Object and Component both expose GetHandle(); resolved when T is complete.
template <class T>
Handle HandleOf(const T* target) {
    return target->GetHandle();
}

// A reference that reads absent (tests false, Get() == nullptr) once its target
// is destroyed. T is Object, a component type, or an interface that component
// types implement besides Component (the component is then found through
// dynamic_cast, on every Get()).
template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(target ? HandleOfTarget(target) : Handle{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;

    T* Get() const {
        void* raw = HandleTable::Resolve(handle_);
        if (!raw) return nullptr;
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
            return static_cast<Object*>(raw);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(static_cast<Component*>(raw));
        } else {
            return dynamic_cast<T*>(static_cast<Component*>(raw));
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two references are equal when they name the same live target, or are both absent.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    static Handle HandleOfTarget(T* target) {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object> ||
                      std::is_base_of_v<Component, T>) {
            return HandleOf(target);
        } else {
            // An interface only a component can be held by: anything else reads absent.
            const auto* component = dynamic_cast<const Component*>(target);
            return component ? HandleOf(component) : Handle{};
        }
    }
};

}  // namespace engine
