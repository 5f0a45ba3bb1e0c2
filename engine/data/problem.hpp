#pragma once
// Problems found in content files (the type is engine/core/problem.hpp, shared
// with the world's scene loads), and the suggestions their messages make.

#include <string>
#include <vector>

#include "engine/core/problem.hpp"

namespace engine {

// The known name closest to `name` (edit distance), or "" when nothing is close
// enough to be a likely typo.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);
// " (did you mean \"X\"?)" or "".
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known);

}  // namespace engine
