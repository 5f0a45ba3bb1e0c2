/*
 * Prints a text reference of the component and asset types in the type registry, for the whole
 * registry or for one named type. RunTypes fills the global registry first, since the printing
 * functions only read what is registered. Each type then goes through Print, which writes a
 * heading, a line for each field and a line for each operation. Defaults are turned into text
 * before any field line is written, because the column widths depend on the longest of them.
 */
#include "app/type_reference.hpp"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <vector>

#include "app/exit_codes.hpp"
#include "app/register_types.hpp"
#include "engine/core/component_type.hpp"
#include "engine/data/problem.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/std_compat.hpp"

namespace railstrike {
namespace {

// Fields keep float precision: a default of 0.135f reads 0.135, not the double
// nearest to it.
std::string Number(double value) {
    char text[32];
    // The characters written have no terminating zero, so the string is built from the range up to
    // end. If the conversion fails, std::to_string gives fixed six-decimal text instead.
    auto [end, error] = engine::ToChars(text, text + sizeof text, static_cast<float>(value));
    return error == std::errc{} ? std::string(text, end) : std::to_string(value);
}

// A default as a file would write it, on one line.
std::string Written(const engine::Json& value) {
    // Floats are caught here at each depth, since arrays and objects recurse through Written; a
    // plain dump() of a container would print its floats at double precision.
    if (value.is_number_float()) return Number(value.get<double>());
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            text += (i ? ", " : "") + Written(value[i]);
        return text + "]";
    }
    if (value.is_object()) {
        std::string text = "{";
        // Dumping the key as JSON adds its quotes and escapes. A text longer than the opening
        // brace means an item came before, so a comma is due.
        for (const auto& [key, item] : value.items())
            text += (text.size() > 1 ? ", " : "") + engine::Json(key).dump() + ": " + Written(item);
        return text + "}";
    }
    return value.dump();
}

std::string Padded(const std::string& text, std::size_t width) {
    // The comparison keeps the unsigned subtraction from wrapping round; text already as wide as
    // the column is returned whole, never cut.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// An asset's other file formats (".wav"), by extension.
std::string Extensions(const engine::TypeInfo& type) {
    std::vector<std::string> extensions;
    for (const auto& [extension, load] : type.load_file)
        extensions.push_back(extension);
    std::sort(extensions.begin(), extensions.end());
    std::string text;
    for (const std::string& extension : extensions)
        text += (text.empty() ? "" : " or ") + extension;
    return text;
}

std::string Heading(const engine::TypeInfo& type) {
    if (type.kind == engine::TypeKind::Asset) {
        std::string heading = type.name + ": asset, files in content/" + type.folder + "/";
        std::string extensions = Extensions(type);
        // With .wav as the one extension this adds " (.wav or .json)" when the type also reads
        // JSON, otherwise " (.wav)".
        if (!extensions.empty())
            heading += " (" + extensions + (type.read_json ? " or .json)" : ")");
        return heading;
    }
    std::string heading = type.name + ": component";
    // Order 0 is left out of the heading.
    if (type.component && type.component->execution_order != 0)
        heading += ", execution order " + std::to_string(type.component->execution_order);
    return heading;
}

void PrintFields(const engine::TypeInfo& type, std::ostream& out) {
    engine::Json defaults = engine::DefaultsOf(type);
    std::vector<std::string> written;
    std::size_t name_width = 0;
    std::size_t default_width = 0;
    for (const engine::FieldInfo& field : type.fields) {
        written.push_back(Written(defaults[field.name]));
        name_width = std::max(name_width, field.name.size());
        default_width = std::max(default_width, written.back().size());
    }
    // Two spaces part the columns: names of 9 and 16 characters both fill 18, so the next column
    // lines up.
    for (std::size_t i = 0; i < type.fields.size(); ++i)
        out << "  " << Padded(type.fields[i].name, name_width + 2)
            << Padded(written[i], default_width + 2) << type.fields[i].expected << '\n';
}

void PrintOperations(const engine::TypeInfo& type, std::ostream& out) {
    for (const engine::OperationInfo& operation : type.operations) {
        out << "  operation " << operation.name;
        if (operation.has_argument) out << ": argument " << operation.argument_expected;
        out << '\n';
    }
}

void Print(const engine::TypeInfo& type, std::ostream& out) {
    out << Heading(type) << '\n';
    if (type.read_json) {
        out << "  a layout of its own, described in content/README.md\n";
    } else if (type.fields.empty() && type.operations.empty()) {
        out << "  no fields\n";
    }
    PrintFields(type, out);
    PrintOperations(type, out);
}

}  // namespace

void PrintTypes(const engine::TypeRegistry& registry, std::ostream& out) {
    std::vector<const engine::TypeInfo*> types;
    for (const std::string& name : registry.ComponentNames())
        types.push_back(registry.Find(name));
    std::vector<const engine::TypeInfo*> assets = registry.AssetTypes();
    // Sorts only this local list of pointers; the registry keeps its own order.
    std::sort(assets.begin(), assets.end(),
              [](const auto* a, const auto* b) { return a->name < b->name; });
    types.insert(types.end(), assets.begin(), assets.end());
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) out << '\n';
        Print(*types[i], out);
    }
}

bool PrintType(const engine::TypeRegistry& registry, const std::string& name, std::ostream& out) {
    const engine::TypeInfo* type = registry.Find(name);
    // Returns before anything is written, so RunTypes can report the unknown name on err with out
    // still empty.
    if (!type) return false;
    Print(*type, out);
    return true;
}

int RunTypes(const Options& options, std::ostream& out, std::ostream& err) {
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterAllTypes(registry);
    if (!options.types_type) {
        PrintTypes(registry, out);
        return kExitOk;
    }
    if (PrintType(registry, *options.types_type, out)) return kExitOk;
    // Both kinds are candidates for the suggestion, as either can be asked for by name.
    std::vector<std::string> names = registry.ComponentNames();
    for (const engine::TypeInfo* asset : registry.AssetTypes())
        names.push_back(asset->name);
    err << "railstrike types: no component or asset type \"" << *options.types_type << "\""
        << engine::DidYouMean(*options.types_type, names) << "\n";
    return kExitUsage;
}

}  // namespace railstrike
