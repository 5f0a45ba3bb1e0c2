#pragma once
// Checks shared by the clip and controller file readers.

#include <string>
#include <vector>

#include "engine/data/read_context.hpp"

namespace engine {

// A name that content refers to (an operation, a state, a parameter): a string
// that is not empty.
bool ReadName(const Json& value, std::string& name, const std::string& what,
              const ReadContext& context);
inline bool ReadOperationName(const Json& value, std::string& name, const ReadContext& context) {
    return ReadName(value, name, "an operation name", context);
}

}  // namespace engine
