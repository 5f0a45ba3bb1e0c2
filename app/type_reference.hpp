#pragma once
// `railstrike types [TYPE]`: the reference of what scene and asset files may
// name, printed from the type registry itself so that it cannot drift from the
// code. Each type is a header line (its kind, the folder of an asset's files, a
// component's execution order when it is not the default), then one line per
// field, in registration order:
//
//   WeaponSO: asset, files in content/weapons/
//     Automatic         false       true or false
//     BulletsPerMinute  0           a number
//
// (name, default as a file would write it, what a file must write), then one
// line per operation with what its argument must be.

#include <iosfwd>
#include <string>

#include "app/options.hpp"

namespace engine {
class TypeRegistry;
}

namespace railstrike {

// Every registered component type, then every asset type, each group by name.
void PrintTypes(const engine::TypeRegistry& registry, std::ostream& out);
// One type by the name files use; false, with nothing printed, when there is none.
bool PrintType(const engine::TypeRegistry& registry, const std::string& name, std::ostream& out);

// The `types` command over every type the game registers: exit code 0, or 2
// with a line on `err` (and the nearest name) for a type there is not.
int RunTypes(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace railstrike
