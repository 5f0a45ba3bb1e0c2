/*
 * Ages a mark from the moment it is enabled, scales its renderers' alpha near the end and gives
 * the object back once Lifetime is reached.
 */
#include "game/weapons/impact_mark.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"

void ImpactMark::OnEnabled() {
    age_ = 0.0f;
    if (!found_) {
        found_ = true;
        for (auto* renderer : GetObject().GetComponentsInChildren<engine::MeshRenderer>(true))
            parts_.push_back({renderer, renderer->Color.a});
    }
    // Undoes the fade left from an earlier use; it must follow the search, which saves the unfaded
    // alphas.
    Fade(1.0f);
}

void ImpactMark::Fade(float share) {
    for (Part& part : parts_)
        if (engine::MeshRenderer* renderer = part.renderer.Get())
            renderer->Color.a = part.full_alpha * share;
}

void ImpactMark::OnFrame() {
    age_ += engine::Time::DeltaTime();
    if (age_ >= Lifetime) {
        engine::Object& object = GetObject();
        if (!engine::ObjectPools::Of(object.GetWorld()).Give(object)) object.SetActive(false);
        return;
    }
    // With the defaults, age 5.25 gives 0.75 / 1.5 = 0.5; before age 4.5 the clamp holds 1.
    if (FadeSeconds > 0.0f) Fade(std::clamp((Lifetime - age_) / FadeSeconds, 0.0f, 1.0f));
}
