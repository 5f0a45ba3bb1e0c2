/*
 * Wraps a JSON value in a shared, read-only holder and gives it back, treating JSON null and an
 * empty DataValue as the same thing when storing and comparing.
 */
#include "engine/data/data_value.hpp"

#include "engine/data/json_document.hpp"

namespace engine {

DataValue KeepValue(const Json& value) {
    if (value.is_null()) return {};
    return DataValue(std::make_shared<const DataValueJson>(DataValueJson{value}));
}

const Json* ValueOf(const DataValue& value) {
    return value.Get() ? &value.Get()->json : nullptr;
}

void from_json(const Json& json, DataValue& value) {
    value = KeepValue(json);
}

bool operator==(const DataValue& kept, const Json& json) {
    const Json* value = ValueOf(kept);
    return value ? *value == json : json.is_null();
}

}  // namespace engine
