/*
 * Finds parameters and states by exact name with a linear scan, giving the index that conditions,
 * transitions and Entry use, and lists their names for messages.
 */
#include "engine/animation/animation_controller.hpp"

namespace engine {
namespace {

template <class T>
int IndexOf(const std::vector<T>& items, std::string_view name) {
    // Of several items with the same name the first wins; the later ones can't be reached by name.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Name == name) return static_cast<int>(i);
    return -1;
}

template <class T>
std::vector<std::string> NamesOf(const std::vector<T>& items) {
    std::vector<std::string> names;
    for (const T& item : items)
        names.push_back(item.Name);
    return names;
}

}  // namespace

int AnimationController::FindParameter(std::string_view name) const {
    return IndexOf(Parameters, name);
}

int AnimationController::FindState(std::string_view name) const {
    return IndexOf(States, name);
}

std::vector<std::string> AnimationController::ParameterNames() const {
    return NamesOf(Parameters);
}

std::vector<std::string> AnimationController::StateNames() const {
    return NamesOf(States);
}

}  // namespace engine
