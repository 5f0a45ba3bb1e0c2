#pragma once
// A value written in a content file and kept as written until a call binds it to
// the parameter of the operation it calls: the argument of an animation event,
// or of an operation bound in data for the components its target gains later.
// Only the data layer looks inside (engine/data/json_document.hpp: KeepValue,
// ValueOf), so a component or an asset that keeps one costs its readers no JSON.

#include <memory>

namespace engine {

struct DataValueJson;

class DataValue {
  public:
    DataValue() = default;  // none: the call takes no argument
    explicit DataValue(std::shared_ptr<const DataValueJson> value) : value_(std::move(value)) {}

    // No value: none was written, or a null was (KeepValue keeps no null). Named
    // as the JSON value it stands for names it.
    bool is_null() const { return !value_; }
    const DataValueJson* Get() const { return value_.get(); }

  private:
    // Shared: the copies of a template's button, or every rig playing a clip,
    // read one value.
    std::shared_ptr<const DataValueJson> value_;
};

}  // namespace engine
