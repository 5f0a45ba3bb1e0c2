#pragma once
// A call bound in data: {"target": "/UI/Menu", "operation": "Play", "argument": 2}
// (the codec is in engine/data/operations.hpp). The loader checks that the target
// carries the operation and that the argument fits it.

#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/data/data_value.hpp"

namespace engine {

class Object;
class TypeRegistry;

struct OperationBinding {
    Ref<Object> target;
    std::string operation;
    DataValue argument;  // null when the operation takes none
    // The calls made ready when the data was read, per component type: an argument
    // naming an object, a template or an asset is resolved then, where the file's
    // paths mean something. Components the target gains later are bound at the call.
    std::vector<std::pair<std::type_index, std::function<void(void*)>>> bound;
    // The registry the binding was read with (null: the global one): components
    // the target gains later are looked up there, as the file's own were.
    const TypeRegistry* registry = nullptr;

    // False when the target is gone.
    bool Invoke() const;
};

}  // namespace engine
