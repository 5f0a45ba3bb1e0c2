#pragma once
// What the engine knows about each component type: its name, how to make and
// copy one, which hooks it overrides (so dispatch skips the rest) and its
// execution order. The data registry adds fields and operations on top.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

namespace engine {

class Component;

enum HookBits : uint32_t {
    kHookFrame = 1u << 0,
    kHookAfterFrame = 1u << 1,
    kHookFixedStep = 1u << 2,
};

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    // Lower runs first for created, scene start, every-frame and after-frame hooks;
    // equal orders keep scene order.
    int execution_order = 0;
    uint32_t hooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
};

class ComponentTypes {
  public:
    template <class T>
    static ComponentType& Get();
    // nullptr when no type of that name has been described yet.
    static ComponentType* Find(std::string_view name);
    static ComponentType* Find(std::type_index type);
    template <class T>
    static void SetExecutionOrder(int order) {
        Get<T>().execution_order = order;
    }
    static void SetName(ComponentType& type, std::string name);

  private:
    static ComponentType& Insert(std::type_index type, std::unique_ptr<ComponentType> info);
    static std::string DefaultName(const char* mangled);
};

template <class T>
uint32_t HooksOf();

template <class T>
ComponentType& ComponentTypes::Get() {
    static_assert(std::is_base_of_v<Component, T>, "component types derive from engine::Component");
    static_assert(std::is_copy_constructible_v<T>,
                  "components are copied with object templates: give the type a copy "
                  "constructor that copies its fields");
    if (ComponentType* known = Find(std::type_index(typeid(T)))) return *known;
    auto info = std::make_unique<ComponentType>();
    info->name = DefaultName(typeid(T).name());
    info->type = std::type_index(typeid(T));
    info->hooks = HooksOf<T>();
    if constexpr (std::is_default_constructible_v<T>) {
        info->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    info->clone = [](const Component& source) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(source));
    };
    std::type_index key = info->type;
    return Insert(key, std::move(info));
}

}  // namespace engine
