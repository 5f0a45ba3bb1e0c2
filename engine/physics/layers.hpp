#pragma once
// Layer names and the collision matrix: which pairs of layers (0..31) collide.
// The project settings fill both in; by default layer 0 is "Default", the others
// are unnamed and every pair collides.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/object.hpp"

namespace engine {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class LayerTable {
  public:
    LayerTable();

    void SetNames(std::array<std::string, kLayerCount> names);
    const std::string& Name(int layer) const;
    // -1 for an empty or unknown name.
    int Index(std::string_view name) const;
    // The bits of the named layers; an unknown name adds nothing and is logged.
    uint32_t Mask(std::initializer_list<std::string_view> names) const;

    // Symmetric: layers a and b collide (or not) in both orders.
    void SetCollide(int a, int b, bool collide);
    bool Collide(int a, int b) const;
    // Bit b of Masks()[a]: a and b collide.
    const std::array<uint32_t, kLayerCount>& Masks() const { return masks_; }
    // Bit i: triggers on layer i pair with other triggers (none by default).
    void SetTriggerLayers(uint32_t layers) { trigger_layers_ = layers; }
    uint32_t TriggerLayers() const { return trigger_layers_; }

  private:
    std::array<std::string, kLayerCount> names_;
    std::array<uint32_t, kLayerCount> masks_;
    uint32_t trigger_layers_ = 0;
};

}  // namespace engine
