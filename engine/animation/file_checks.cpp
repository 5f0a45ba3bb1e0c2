/*
 * Turns a JSON value into a name, which must be a non-empty string; otherwise it reports what was
 * found and leaves `name` untouched.
 */
#include "engine/animation/file_checks.hpp"

#include <algorithm>

#include "engine/data/problem.hpp"

namespace engine {

bool ReadName(const Json& value, std::string& name, const std::string& what,
              const ReadContext& context) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        context.Error("expected " + what + ", found " + Describe(value));
        return false;
    }
    name = value.get<std::string>();
    return true;
}

}  // namespace engine
