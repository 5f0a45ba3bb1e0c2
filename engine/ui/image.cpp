#include "engine/ui/image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr int kCornerSegments = 8;
constexpr int kEllipseSegments = 64;
constexpr float kPi = std::numbers::pi_v<float>;

// Points on the unit circle, counter-clockwise from angle 0; computed once, as
// every image would otherwise pay for the same sines each frame.
template <int kSegments>
const std::array<Vec2, kSegments + 1>& UnitCircle() {
    static const std::array<Vec2, kSegments + 1> points = [] {
        std::array<Vec2, kSegments + 1> made{};
        for (int i = 0; i <= kSegments; ++i) {
            float angle = 2.0f * kPi * static_cast<float>(i) / kSegments;
            made[static_cast<std::size_t>(i)] = {std::cos(angle), std::sin(angle)};
        }
        return made;
    }();
    return points;
}

std::vector<Vec2> RoundedOutline(const UiRect& rect, float radius) {
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.Width(), rect.Height()));
    if (radius <= 0.0f) return ShapeOutline(ImageShape::Rectangle, rect, 0.0f);
    // Corner centres counter-clockwise from the bottom right, each with the angle
    // its arc starts at.
    const Vec2 centres[4] = {{rect.max.x - radius, rect.min.y + radius},
                             {rect.max.x - radius, rect.max.y - radius},
                             {rect.min.x + radius, rect.max.y - radius},
                             {rect.min.x + radius, rect.min.y + radius}};
    // The first corner's arc starts at three quarters of a turn (straight down).
    const auto& circle = UnitCircle<4 * kCornerSegments>();
    std::vector<Vec2> points;
    points.reserve(4 * (kCornerSegments + 1));
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kCornerSegments; ++i) {
            int at = (3 * kCornerSegments + corner * kCornerSegments + i) % (4 * kCornerSegments);
            points.push_back(centres[corner] + radius * circle[static_cast<std::size_t>(at)]);
        }
    return points;
}

std::vector<Vec2> EllipseOutline(const UiRect& rect) {
    const auto& circle = UnitCircle<kEllipseSegments>();
    Vec2 centre = rect.Center();
    Vec2 radii = rect.Size() * 0.5f;
    std::vector<Vec2> points(kEllipseSegments);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = centre + radii * circle[i];
    return points;
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Keeps the part of a convex polygon where Cross(direction, p - origin) * side >= 0
// (Sutherland-Hodgman against one line).
std::vector<Vec2> ClipByLine(const std::vector<Vec2>& polygon, Vec2 origin, Vec2 direction,
                             float side) {
    std::vector<Vec2> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Vec2 a = polygon[i];
        Vec2 b = polygon[(i + 1) % polygon.size()];
        float da = Cross(direction, a - origin) * side;
        float db = Cross(direction, b - origin) * side;
        if (da >= 0.0f) kept.push_back(a);
        if ((da < 0.0f) != (db < 0.0f)) kept.push_back(a + (b - a) * (da / (da - db)));
    }
    return kept.size() >= 3 ? kept : std::vector<Vec2>{};
}

// The direction at `turns` (0..1) clockwise from twelve o'clock, stretched with
// the rectangle so that an eighth turn reaches its top-right corner.
Vec2 RadialDirection(const UiRect& rect, float turns) {
    float angle = 2.0f * kPi * turns;
    return Vec2{std::sin(angle), std::cos(angle)} * rect.Size() * 0.5f;
}

std::vector<std::vector<Vec2>> RadialPieces(const std::vector<Vec2>& outline, const UiRect& rect,
                                            float amount) {
    // Sectors of at most a quarter turn are convex, so each is the outline cut
    // by the two lines that bound it.
    std::vector<std::vector<Vec2>> pieces;
    Vec2 centre = rect.Center();
    for (float from = 0.0f; from < amount; from += 0.25f) {
        float to = std::min(amount, from + 0.25f);
        auto piece = ClipByLine(outline, centre, RadialDirection(rect, from), -1.0f);
        piece = ClipByLine(piece, centre, RadialDirection(rect, to), 1.0f);
        if (!piece.empty()) pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

std::vector<Vec2> ShapeOutline(ImageShape shape, const UiRect& rect, float corner_radius_px) {
    switch (shape) {
        case ImageShape::RoundedRectangle:
            return RoundedOutline(rect, corner_radius_px);
        case ImageShape::Circle:
            return EllipseOutline(rect);
        case ImageShape::Rectangle:
            break;
    }
    return {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
}

std::vector<std::vector<Vec2>> FilledPieces(const std::vector<Vec2>& outline, const UiRect& rect,
                                            FillMethod method, float amount) {
    if (amount <= 0.0f || outline.size() < 3) return {};
    if (amount >= 1.0f) return {outline};
    if (method == FillMethod::Radial) return RadialPieces(outline, rect, amount);
    float edge = rect.min.x + rect.Width() * amount;
    auto piece = ClipByLine(outline, {edge, 0.0f}, {0.0f, 1.0f}, 1.0f);
    if (piece.empty()) return {};
    return {std::move(piece)};
}

void Image::SetFillAmount(float amount) {
    FillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

float Image::ClampedFillAmount() const {
    return std::isnan(FillAmount) ? 0.0f : std::clamp(FillAmount, 0.0f, 1.0f);
}

void Image::Draw(const GraphicFrame& frame) const {
    auto outline = ShapeOutline(Shape, frame.rect, CornerRadius * frame.scale);
    auto pieces = FilledPieces(outline, frame.rect, Fill, ClampedFillAmount());
    frame.mesh.SetTexture(Sprite ? Sprite->Texture : nullptr);
    engine::Color color = Multiply(Color, frame.tint);
    for (const auto& piece : pieces)
        frame.mesh.AddConvex(piece, frame.rect, {{0.0f, 0.0f}, {1.0f, 1.0f}}, color);
}

}  // namespace engine
