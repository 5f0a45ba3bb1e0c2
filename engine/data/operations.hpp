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
#include "engine/data/bound_calls.hpp"
#include "engine/data/data_value.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/operation_binding.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

// Calls `name` on each component of `object` that has it, in component order.
// `argument` is the data-given argument (nullptr for none). Returns how many
// components were called; an argument that does not fit is logged and skipped.
int InvokeOperation(Object& object, std::string_view name, const Json* argument = nullptr,
                    const TypeRegistry& registry = TypeRegistry::Global());

// The same with an argument kept from a content file, bound once per component
// type into `bound` (which belongs with `argument`: the two are one call's) and
// reused at every later call (no argument: nothing to bind, nothing kept). An
// argument that does not fit is logged at every call, as above, and never kept.
int InvokeOperation(Object& object, std::string_view name, const DataValue& argument,
                    BoundCalls& bound, const TypeRegistry& registry = TypeRegistry::Global());

// True when some component of `object` has an operation `name`.
bool HasOperation(const Object& object, std::string_view name,
                  const TypeRegistry& registry = TypeRegistry::Global());

template <>
struct FieldCodec<OperationBinding> {
    static std::string Expected() {
        return "{\"target\": \"<object path>\", \"operation\": \"<Name>\", \"argument\": <value>}";
    }
    static bool Read(const Json& value, OperationBinding& out, const ReadContext& context);
    static Json Write(const OperationBinding& binding);
};

}  // namespace engine
