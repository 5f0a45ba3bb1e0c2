#pragma once
// A content file parsed as JSON (comments allowed), with the limits that keep a
// hostile or broken file from exhausting the game, and a map from JSON pointers
// back to line and column for error messages.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/printable.hpp"
#include "engine/data/data_value.hpp"
#include "engine/data/problem.hpp"

namespace engine {

using Json = nlohmann::json;

struct JsonLimits {
    std::size_t max_bytes = 16u << 20;  // 16 MiB: far beyond any hand-made level
    int max_depth = 64;                 // objects nest a few levels per scene object
};

class JsonDocument {
  public:
    // Problems are reported against `file` (the name shown to the user).
    static std::optional<JsonDocument> Parse(std::string file, std::string text, Problems& problems,
                                             const JsonLimits& limits = {});
    static std::optional<JsonDocument> Load(const std::filesystem::path& path, std::string file,
                                            Problems& problems, const JsonLimits& limits = {});

    const Json& Root() const { return root_; }
    const std::string& File() const { return file_; }
    // 1-based line and column of the value at `pointer`, or of the closest
    // enclosing value that exists; {0, 0} when nothing matches.
    std::pair<int, int> Locate(const std::string& pointer) const;
    // Fills in line and column of this file's problems that lack them.
    void LocateProblems(Problems& problems) const;

  private:
    std::pair<int, int> LineAndColumnOf(std::size_t offset) const;

    std::string file_;
    std::string text_;
    std::vector<std::size_t> line_starts_;
    Json root_;
    std::unordered_map<std::string, std::size_t> offsets_;  // pointer -> byte offset
};

// "/a/b~1c" from parts, escaping '~' and '/' as JSON pointers require.
std::string PointerAppend(const std::string& pointer, const std::string& key);
std::string PointerAppend(const std::string& pointer, std::size_t index);

// 1-based line and column of a byte offset.
std::pair<int, int> LineAndColumn(const std::string& text, std::size_t offset);

}  // namespace engine

namespace engine {

// The data layer's side of DataValue (engine/data/data_value.hpp).
struct DataValueJson {
    Json json;
};
// A copy of `value`, or no value for a null.
DataValue KeepValue(const Json& value);
// The kept value, or nullptr for none.
const Json* ValueOf(const DataValue& value);
// `DataValue kept = json;` (through the JSON library's conversions) and `kept == json`.
void from_json(const Json& json, DataValue& value);
bool operator==(const DataValue& kept, const Json& json);

}  // namespace engine
