#pragma once
// One data-given argument bound, per component type, to the operation that takes
// it: an operation called again and again with the same argument (an animation
// event at every pass) converts the argument once, not at every call, and a
// call through it allocates nothing. Main thread only, as operations are.

#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class BoundCalls {
  public:
    using Call = std::function<void(void* instance)>;

    // The call bound for components of `type`, or nullptr.
    const Call* Find(std::type_index type) const {
        for (const auto& [bound_type, call] : calls_)
            if (bound_type == type) return &call;
        return nullptr;
    }
    const Call& Keep(std::type_index type, Call call) {
        calls_.emplace_back(type, std::move(call));
        return calls_.back().second;
    }

  private:
    // A few types at most answer one name: a list beats a map.
    std::vector<std::pair<std::type_index, Call>> calls_;
};

}  // namespace engine
