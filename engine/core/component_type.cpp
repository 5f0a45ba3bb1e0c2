/*
 * Keeps the registry of component types, found either by C++ type or by name. The type map owns
 * the entries and the name map points into it, so renaming and inserting must update both views.
 */
#include "engine/core/component_type.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

namespace engine {
namespace {

struct Types {
    // Held by pointer so that an entry's address survives rehashing; `by_name` depends on that.
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> by_type;
    std::unordered_map<std::string, ComponentType*> by_name;
};

Types& GetTypes() {
    // Built on the first call, so it is usable even during static initialization.
    static Types types;
    return types;
}

}  // namespace

ComponentType* ComponentTypes::Find(std::string_view name) {
    auto& by_name = GetTypes().by_name;
    auto found = by_name.find(std::string(name));
    return found == by_name.end() ? nullptr : found->second;
}

ComponentType* ComponentTypes::Find(std::type_index type) {
    auto& by_type = GetTypes().by_type;
    auto found = by_type.find(type);
    return found == by_type.end() ? nullptr : found->second.get();
}

void ComponentTypes::SetName(ComponentType& type, std::string name) {
    auto& by_name = GetTypes().by_name;
    auto old = by_name.find(type.name);
    // The old name may by now belong to another type, whose entry must stay.
    if (old != by_name.end() && old->second == &type) by_name.erase(old);
    type.name = std::move(name);
    // Takes the name over if another type held it.
    by_name[type.name] = &type;
}

ComponentType& ComponentTypes::Insert(std::type_index type, std::unique_ptr<ComponentType> info) {
    Types& types = GetTypes();
    ComponentType& stored = *(types.by_type[type] = std::move(info));
    // Unlike SetName, leaves a name already taken with its first holder.
    types.by_name.emplace(stored.name, &stored);
    return stored;
}

// The unqualified class name: "game::EnemyScript" becomes "EnemyScript".
std::string ComponentTypes::DefaultName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Copied before the buffer is freed; if demangling fails, the mangled name is used.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace engine
