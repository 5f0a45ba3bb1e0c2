/*
 * Looks layers up by name or index and keeps one 32-bit mask per layer, where bit b of mask a says
 * whether a and b collide.
 */
#include "engine/physics/layers.hpp"

#include "engine/platform/log.hpp"

namespace engine {
namespace {

bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

}  // namespace

LayerTable::LayerTable() {
    names_[0] = "Default";
    masks_.fill(kAllLayers);
}

void LayerTable::SetNames(std::array<std::string, kLayerCount> names) {
    names_ = std::move(names);
}

const std::string& LayerTable::Name(int layer) const {
    // Static, so that the reference returned for an invalid layer outlives the call.
    static const std::string kNone;
    return ValidLayer(layer) ? names_[layer] : kNone;
}

int LayerTable::Index(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (names_[layer] == name) return layer;
    return -1;
}

uint32_t LayerTable::Mask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = Index(name);
        if (layer < 0) {
            Log::Warning("no layer is named \"" + std::string(name) +
                         "\"; name it in the project settings or fix the spelling");
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

void LayerTable::SetCollide(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Warning("layers " + std::to_string(a) + " and " + std::to_string(b) +
                     ": layers are 0..31; the collision matrix was not changed");
        return;
    }
    if (collide) {
        // Both rows change together, which keeps the matrix symmetric: for layers 3 and 5, bit 5
        // of mask 3 and bit 3 of mask 5.
        masks_[a] |= 1u << b;
        masks_[b] |= 1u << a;
    } else {
        masks_[a] &= ~(1u << b);
        masks_[b] &= ~(1u << a);
    }
}

bool LayerTable::Collide(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && ((masks_[a] >> b) & 1u);
}

}  // namespace engine
