/*
 * Finds the scene's level name, raises it to capitals and shows it, either as plain text or on a
 * card that fades in and out. Text and card both get the name through the same lookup, where an
 * empty result means there is nothing to show.
 */
#include "game/ui/level_title.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

namespace {

// UTF-8 of U+00E0..U+00FE is 0xC3 0xA0..0xBE; the capital is 0x20 lower, except
// U+00F7, the division sign, which has none.
constexpr unsigned char kLatin1Lead = 0xC3;
constexpr unsigned char kLatin1SmallFirst = 0xA0;
constexpr unsigned char kLatin1SmallLast = 0xBE;
constexpr unsigned char kDivisionSign = 0xB7;
constexpr unsigned char kCaseOffset = 0x20;

bool IsLatin1Small(unsigned char lead, unsigned char next) {
    return lead == kLatin1Lead && next >= kLatin1SmallFirst && next <= kLatin1SmallLast &&
           next != kDivisionSign;
}

}  // namespace

std::string LevelNameInCapitals(std::string_view name) {
    std::string capitals(name);
    for (std::size_t i = 0; i < capitals.size(); ++i) {
        auto byte = static_cast<unsigned char>(capitals[i]);
        if (byte >= 'a' && byte <= 'z') {
            capitals[i] = static_cast<char>(byte - kCaseOffset);
        } else if (i + 1 < capitals.size() &&
                   IsLatin1Small(byte, static_cast<unsigned char>(capitals[i + 1]))) {
            // Steps onto the second byte, the only one that differs between the cases: C3 A9
            // (small e acute) becomes C3 89. The lead byte stays, so the length never changes.
            ++i;
            capitals[i] = static_cast<char>(static_cast<unsigned char>(capitals[i]) - kCaseOffset);
        }
    }
    return capitals;
}

std::string SceneLevelName(const engine::World& world) {
    const LevelTitle* title = world.FindFirst<LevelTitle>();
    return title ? LevelNameInCapitals(title->Name) : std::string();
}

void LevelNameText::OnStart() {
    if (auto* text = GetObject().GetComponent<engine::Text>())
        text->Content = SceneLevelName(GetObject().GetWorld());
}

float LevelTitleCard::AlphaAt(float age_seconds) const {
    if (age_seconds < 0.0f || age_seconds >= ShownSeconds()) return 0.0f;
    // With the default times, 0.15 s gives 0.5, 1.0 s gives 1, and 1.55 s is 0.25 s into the
    // fade-out and gives 0.5 again. A zero fade-in never reaches this division.
    if (age_seconds < FadeInSeconds) return age_seconds / FadeInSeconds;
    const float fading = age_seconds - FadeInSeconds - HoldSeconds;
    if (fading <= 0.0f) return 1.0f;
    return std::clamp(1.0f - fading / FadeOutSeconds, 0.0f, 1.0f);
}

void LevelTitleCard::OnEnabled() {
    if (SceneLevelName(GetObject().GetWorld()).empty()) {
        GetObject().SetActive(false);
        return;
    }
    // Opacity before the first frame hook: the card may be drawn in the frame it is switched on.
    SetAlpha(AlphaAt(age_seconds_));
}

// The age is not reset at the end, so a finished card that is enabled again stays transparent and
// switches itself off at its next frame.
void LevelTitleCard::OnFrame() {
    age_seconds_ += engine::Time::DeltaTime();
    if (age_seconds_ >= ShownSeconds()) {
        SetAlpha(0.0f);
        GetObject().SetActive(false);
        return;
    }
    SetAlpha(AlphaAt(age_seconds_));
}

void LevelTitleCard::SetAlpha(float alpha) {
    if (auto* group = GetObject().GetComponent<engine::CanvasGroup>()) group->Alpha = alpha;
}
