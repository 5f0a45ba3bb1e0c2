#pragma once
// What the scene loader guarantees about its results, checked after every
// fuzzed build. A broken guarantee aborts, so libFuzzer keeps the input.

#include <cstddef>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/problem.hpp"
#include "engine/data/type_registry.hpp"
#include "guarantee.hpp"

namespace engine::fuzz {

// A parsed document nests no deeper than the limit it was parsed under
// (containers counted, the root being level 1).
void CheckNesting(const Json& root, int max_depth);

// A document that parsed holds no key twice in one object, as the JSON parser
// itself reads the text (comments and all).
void CheckNoDuplicateKeys(const std::string& text);

// A build succeeds exactly when it reported no error; every problem says something.
void CheckOutcome(bool built, const Problems& problems);

// A successful build leaves finite placements, unit rotations and field values
// inside the ranges their codecs promise.
void CheckBuiltScene(const Scene& scene);

// Writes every field of every registered component (and the assets they hold)
// back to JSON text.
void WriteAllFields(const Scene& scene, const TypeRegistry& registry);

// Locates every problem pointer of `document`'s file (and a few pointers derived
// from them). With `same_document`, the problems were located against a document
// parsed from the same text under the same limits: their lines must agree.
void CheckLocations(const JsonDocument& document, const Problems& problems, bool same_document);

// Locates up to `max_count` string values of the document that look like JSON
// pointers (object paths are written the same way).
void LocateStringValues(const JsonDocument& document, std::size_t max_count);

}  // namespace engine::fuzz
