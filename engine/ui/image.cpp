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

void RectangleOutline(const UiRect& rect, std::vector<Vec2>& points) {
    points.assign({rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}});
}

void RoundedOutline(const UiRect& rect, float radius, std::vector<Vec2>& points) {
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.Width(), rect.Height()));
    if (radius <= 0.0f) {
        RectangleOutline(rect, points);
        return;
    }
    // Corner centres counter-clockwise from the bottom right, each with the angle
    // its arc starts at.
    const Vec2 centres[4] = {{rect.max.x - radius, rect.min.y + radius},
                             {rect.max.x - radius, rect.max.y - radius},
                             {rect.min.x + radius, rect.max.y - radius},
                             {rect.min.x + radius, rect.min.y + radius}};
    // The first corner's arc starts at three quarters of a turn (straight down).
    const auto& circle = UnitCircle<4 * kCornerSegments>();
    points.clear();
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kCornerSegments; ++i) {
            int at = (3 * kCornerSegments + corner * kCornerSegments + i) % (4 * kCornerSegments);
            points.push_back(centres[corner] + radius * circle[static_cast<std::size_t>(at)]);
        }
}

void EllipseOutline(const UiRect& rect, std::vector<Vec2>& points) {
    const auto& circle = UnitCircle<kEllipseSegments>();
    Vec2 centre = rect.Center();
    Vec2 radii = rect.Size() * 0.5f;
    points.resize(kEllipseSegments);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = centre + radii * circle[i];
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Keeps in `kept` the part of a convex polygon where Cross(direction, p - origin)
// * side >= 0 (Sutherland-Hodgman against one line); empty when less than a triangle.
void ClipByLine(const std::vector<Vec2>& polygon, Vec2 origin, Vec2 direction, float side,
                std::vector<Vec2>& kept) {
    kept.clear();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Vec2 a = polygon[i];
        Vec2 b = polygon[(i + 1) % polygon.size()];
        float da = Cross(direction, a - origin) * side;
        float db = Cross(direction, b - origin) * side;
        if (da >= 0.0f) kept.push_back(a);
        if ((da < 0.0f) != (db < 0.0f)) kept.push_back(a + (b - a) * (da / (da - db)));
    }
    if (kept.size() < 3) kept.clear();
}

// The direction at `turns` (0..1) clockwise from twelve o'clock, stretched with
// the rectangle so that an eighth turn reaches its top-right corner.
Vec2 RadialDirection(const UiRect& rect, float turns) {
    float angle = 2.0f * kPi * turns;
    return Vec2{std::sin(angle), std::cos(angle)} * rect.Size() * 0.5f;
}

// At most four pieces (a radial fill's quarter turns), in storage kept from call
// to call so that images drawn every frame allocate nothing.
struct Pieces {
    std::array<std::vector<Vec2>, 4> at;
    std::vector<Vec2> half;  // a sector cut by its first line only
    int count = 0;
};

void RadialPieces(const std::vector<Vec2>& outline, const UiRect& rect, float amount,
                  Pieces& pieces) {
    // Sectors of at most a quarter turn are convex, so each is the outline cut
    // by the two lines that bound it.
    Vec2 centre = rect.Center();
    for (float from = 0.0f; from < amount && pieces.count < 4; from += 0.25f) {
        float to = std::min(amount, from + 0.25f);
        ClipByLine(outline, centre, RadialDirection(rect, from), -1.0f, pieces.half);
        std::vector<Vec2>& piece = pieces.at[static_cast<std::size_t>(pieces.count)];
        ClipByLine(pieces.half, centre, RadialDirection(rect, to), 1.0f, piece);
        if (!piece.empty()) ++pieces.count;
    }
}

void OutlineOf(ImageShape shape, const UiRect& rect, float corner_radius_px,
               std::vector<Vec2>& points) {
    switch (shape) {
        case ImageShape::RoundedRectangle:
            RoundedOutline(rect, corner_radius_px, points);
            return;
        case ImageShape::Circle:
            EllipseOutline(rect, points);
            return;
        case ImageShape::Rectangle:
            break;
    }
    RectangleOutline(rect, points);
}

// A partial fill of `amount` (strictly between 0 and 1) into `pieces`.
void PartialPieces(const std::vector<Vec2>& outline, const UiRect& rect, FillMethod method,
                   float amount, Pieces& pieces) {
    pieces.count = 0;
    if (method == FillMethod::Radial) {
        RadialPieces(outline, rect, amount, pieces);
        return;
    }
    float edge = rect.min.x + rect.Width() * amount;
    ClipByLine(outline, {edge, 0.0f}, {0.0f, 1.0f}, 1.0f, pieces.at[0]);
    pieces.count = pieces.at[0].empty() ? 0 : 1;
}

}  // namespace

std::vector<Vec2> ShapeOutline(ImageShape shape, const UiRect& rect, float corner_radius_px) {
    std::vector<Vec2> points;
    OutlineOf(shape, rect, corner_radius_px, points);
    return points;
}

std::vector<std::vector<Vec2>> FilledPieces(const std::vector<Vec2>& outline, const UiRect& rect,
                                            FillMethod method, float amount) {
    if (amount <= 0.0f || outline.size() < 3) return {};
    if (amount >= 1.0f) return {outline};
    Pieces pieces;
    PartialPieces(outline, rect, method, amount, pieces);
    return {pieces.at.begin(), pieces.at.begin() + pieces.count};
}

void Image::SetFillAmount(float amount) {
    FillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

float Image::ClampedFillAmount() const {
    return std::isnan(FillAmount) ? 0.0f : std::clamp(FillAmount, 0.0f, 1.0f);
}

// The same pieces as FilledPieces, in storage reused from image to image (the
// interface draws on the main thread only).
void Image::Draw(const GraphicFrame& frame) const {
    static std::vector<Vec2> outline;
    static Pieces pieces;
    OutlineOf(Shape, frame.rect, CornerRadius * frame.scale, outline);
    frame.mesh.SetTexture(Sprite ? Sprite->Texture : nullptr);
    engine::Color color = Multiply(Color, frame.tint);
    const UiRect whole{{0.0f, 0.0f}, {1.0f, 1.0f}};
    float amount = ClampedFillAmount();
    if (amount <= 0.0f || outline.size() < 3) return;
    if (amount >= 1.0f) {
        frame.mesh.AddConvex(outline, frame.rect, whole, color);
        return;
    }
    PartialPieces(outline, frame.rect, Fill, amount, pieces);
    for (int i = 0; i < pieces.count; ++i)
        frame.mesh.AddConvex(pieces.at[static_cast<std::size_t>(i)], frame.rect, whole, color);
}

}  // namespace engine
