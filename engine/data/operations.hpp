#pragma once
// Named operations: public member functions that scene content calls by name
// (button clicks, animation events). Invoking a name on an object calls that
// operation on every component of the object whose type has it.

#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

// Calls `name` on each component of `object` that has it, in component order.
// `argument` is the data-given argument (nullptr for none). Returns how many
// components were called; an argument that does not fit is logged and skipped.
int InvokeOperation(Object& object, std::string_view name, const Json* argument = nullptr,
                    const TypeRegistry& registry = TypeRegistry::Global());

// True when some component of `object` has an operation `name`.
bool HasOperation(const Object& object, std::string_view name,
                  const TypeRegistry& registry = TypeRegistry::Global());

// A call bound in data: {"target": "/UI/Menu", "operation": "Play", "argument": 2}.
// The loader checks that the target carries the operation and that the argument fits.
struct OperationBinding {
    Ref<Object> target;
    std::string operation;
    Json argument;  // null when the operation takes none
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

template <>
struct FieldCodec<OperationBinding> {
    static std::string Expected() {
        return "{\"target\": \"<object path>\", \"operation\": \"<Name>\", \"argument\": <value>}";
    }
    static bool Read(const Json& value, OperationBinding& out, const ReadContext& context);
    static Json Write(const OperationBinding& binding);
};

}  // namespace engine
