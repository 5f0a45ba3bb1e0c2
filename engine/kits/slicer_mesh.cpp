#include "engine/kits/slicer_mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/platform/std_compat.hpp"

namespace engine {
namespace {

// Below this share of the whole volume a side counts as empty.
constexpr float kEmptyVolumeShare = 1e-6f;

struct PointKey {
    std::array<uint32_t, 3> bits;
    friend bool operator==(const PointKey&, const PointKey&) = default;
};

struct PointKeyHash {
    std::size_t operator()(const PointKey& key) const {
        uint64_t h = key.bits[0];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[1];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[2];
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Cut points are computed from the same inputs wherever an edge appears, so equal
// points are equal to the bit and can be matched exactly.
PointKey KeyOf(Vec3 p) {
    return {{BitCast<uint32_t>(p.x), BitCast<uint32_t>(p.y), BitCast<uint32_t>(p.z)}};
}

struct CutEdge {
    Vec3 from;
    Vec3 to;
    Color color;
};

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// One side of the cut: the source's vertices it uses, the points where crossed
// edges meet the plane, its triangles, and the cut edges its cap must close.
class SideBuilder {
  public:
    SideBuilder(const Mesh& source, const std::vector<float>& distances)
        : source_(source), distances_(distances) {}

    uint32_t Original(uint32_t index) {
        return Vertex(index, [&] {
            return Corner{source_.positions[index], NormalOf(index), ColorOf(index)};
        });
    }

    // The point on edge (above, below) where it meets the plane; keyed by the
    // pair so that both triangles of an edge share it.
    uint32_t Crossing(uint32_t above, uint32_t below) {
        uint64_t key = (1ull << 63) | (uint64_t(above) << 32) | below;
        return Vertex(key, [&] {
            float t = distances_[above] / (distances_[above] - distances_[below]);
            Vec3 a = source_.positions[above];
            Vec3 normal = NormalOf(above) + (NormalOf(below) - NormalOf(above)) * t;
            float length = glm::length(normal);
            return Corner{a + (source_.positions[below] - a) * t,
                          length > 0.0f ? normal / length : kUp,
                          Mix(ColorOf(above), ColorOf(below), t)};
        });
    }

    // A convex polygon of this side's vertices, as a fan; triangles with two equal
    // corners (from vertices lying on the plane) are dropped.
    void Polygon(const std::vector<uint32_t>& corners) {
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
            Triangle(corners[0], corners[k], corners[k + 1]);
    }

    void CapEdge(uint32_t from, uint32_t to) {
        Vec3 a = mesh_.positions[from];
        Vec3 b = mesh_.positions[to];
        if (a != b) edges_.push_back({a, b, colors_ ? mesh_.colors[from] : Color{}});
    }

    void Cap(Vec3 outward, float tolerance);
    Mesh Take() { return std::move(mesh_); }

  private:
    struct Corner {
        Vec3 position;
        Vec3 normal;
        Color color;
    };

    Vec3 NormalOf(uint32_t index) const {
        return index < source_.normals.size() ? source_.normals[index] : kUp;
    }
    Color ColorOf(uint32_t index) const {
        return index < source_.colors.size() ? source_.colors[index] : Color{};
    }

    template <class Make>
    uint32_t Vertex(uint64_t key, Make make) {
        auto [it, inserted] = index_of_.try_emplace(key, 0u);
        if (inserted) it->second = Push(make());
        return it->second;
    }

    uint32_t Push(const Corner& corner) {
        mesh_.positions.push_back(corner.position);
        mesh_.normals.push_back(corner.normal);
        if (colors_) mesh_.colors.push_back(corner.color);
        return static_cast<uint32_t>(mesh_.positions.size() - 1);
    }

    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const std::vector<Vec3>& p = mesh_.positions;
        if (p[a] == p[b] || p[b] == p[c] || p[c] == p[a]) return;
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    std::vector<std::vector<const CutEdge*>> Loops(float tolerance) const;
    void FanLoop(const std::vector<const CutEdge*>& loop, Vec3 outward);

    const Mesh& source_;
    const std::vector<float>& distances_;
    bool colors_ = !source_.colors.empty();
    Mesh mesh_;
    std::unordered_map<uint64_t, uint32_t> index_of_;
    std::vector<CutEdge> edges_;
};

// Chains the cut edges into loops (each point starts one edge on a closed surface).
// Ends meet exactly where both triangles of an edge share its vertices; meshes whose
// faces repeat a corner with rounding are joined to the nearest start within
// `tolerance`.
std::vector<std::vector<const CutEdge*>> SideBuilder::Loops(float tolerance) const {
    std::unordered_multimap<PointKey, std::size_t, PointKeyHash> starting_at;
    for (std::size_t i = 0; i < edges_.size(); ++i)
        starting_at.emplace(KeyOf(edges_[i].from), i);
    std::vector<bool> used(edges_.size(), false);
    auto next_after = [&](Vec3 end) -> std::size_t {
        auto [begin, last] = starting_at.equal_range(KeyOf(end));
        for (auto it = begin; it != last; ++it)
            if (!used[it->second]) return it->second;
        std::size_t nearest = edges_.size();
        float best = tolerance;
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            float gap = glm::length(edges_[i].from - end);
            if (!used[i] && gap <= best) {
                best = gap;
                nearest = i;
            }
        }
        return nearest;
    };
    std::vector<std::vector<const CutEdge*>> loops;
    for (std::size_t first = 0; first < edges_.size(); ++first) {
        if (used[first]) continue;
        std::vector<const CutEdge*>& loop = loops.emplace_back();
        for (std::size_t at = first; at < edges_.size() && !used[at];
             at = next_after(edges_[at].to)) {
            used[at] = true;
            loop.push_back(&edges_[at]);
        }
    }
    return loops;
}

// Each edge's winding already faces the cap outwards, so (centroid, start, next start)
// does too; the last edge closes on the first.
void SideBuilder::FanLoop(const std::vector<const CutEdge*>& loop, Vec3 outward) {
    if (loop.size() < 3) return;
    Vec3 centroid(0.0f);
    for (const CutEdge* edge : loop)
        centroid += edge->from;
    centroid /= static_cast<float>(loop.size());
    uint32_t centre = Push({centroid, outward, loop.front()->color});
    std::vector<uint32_t> ring;
    for (const CutEdge* edge : loop)
        ring.push_back(Push({edge->from, outward, edge->color}));
    for (std::size_t i = 0; i < ring.size(); ++i)
        Triangle(centre, ring[i], ring[(i + 1) % ring.size()]);
}

void SideBuilder::Cap(Vec3 outward, float tolerance) {
    for (const std::vector<const CutEdge*>& loop : Loops(tolerance))
        FanLoop(loop, outward);
}

std::vector<float> Distances(const Mesh& mesh, const Plane& plane) {
    std::vector<float> distances(mesh.positions.size());
    for (std::size_t i = 0; i < distances.size(); ++i)
        distances[i] = plane.SignedDistance(mesh.positions[i]);
    return distances;
}

// How far from the plane a vertex may be and still count as touching it.
float Tolerance(const Mesh& mesh) {
    Vec3 size = mesh.GetBounds().Size();
    return 1e-6f * std::max({size.x, size.y, size.z, 1e-3f});
}

// Splits the triangle at `corner` between the two sides. Walking its corners in
// order, the polygon above leaves through `exit` and comes back through `entry`, so
// it holds the cut edge exit -> entry and the one below entry -> exit; each cap
// takes its side's edge reversed.
void SplitTriangle(const uint32_t* corner, const std::vector<float>& distances, SideBuilder& above,
                   SideBuilder& below) {
    std::vector<uint32_t> up;
    std::vector<uint32_t> down;
    uint32_t exit_up = 0, exit_down = 0, entry_up = 0, entry_down = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t a = corner[i];
        uint32_t b = corner[(i + 1) % 3];
        bool a_above = distances[a] >= 0.0f;
        if (a_above)
            up.push_back(above.Original(a));
        else
            down.push_back(below.Original(a));
        if (a_above == (distances[b] >= 0.0f)) continue;
        uint32_t top = a_above ? a : b;
        uint32_t bottom = a_above ? b : a;
        uint32_t in_up = above.Crossing(top, bottom);
        uint32_t in_down = below.Crossing(top, bottom);
        up.push_back(in_up);
        down.push_back(in_down);
        (a_above ? exit_up : entry_up) = in_up;
        (a_above ? exit_down : entry_down) = in_down;
    }
    above.Polygon(up);
    below.Polygon(down);
    if (up.empty() || down.empty()) return;
    above.CapEdge(entry_up, exit_up);
    below.CapEdge(exit_down, entry_down);
}

}  // namespace

float MeshVolume(const Mesh& mesh) {
    double volume = 0.0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec3 a = mesh.positions[mesh.indices[i]];
        Vec3 b = mesh.positions[mesh.indices[i + 1]];
        Vec3 c = mesh.positions[mesh.indices[i + 2]];
        volume += glm::dot(a, glm::cross(b, c));
    }
    return static_cast<float>(volume / 6.0);
}

bool PlaneCrosses(const Mesh& mesh, const Plane& plane) {
    float tolerance = Tolerance(mesh);
    bool above = false;
    bool below = false;
    for (Vec3 p : mesh.positions) {
        float distance = plane.SignedDistance(p);
        above = above || distance > tolerance;
        below = below || distance < -tolerance;
    }
    return above && below;
}

MeshHalves SplitMesh(const Mesh& mesh, const Plane& plane) {
    if (!PlaneCrosses(mesh, plane)) {
        bool all_below = std::all_of(mesh.positions.begin(), mesh.positions.end(),
                                     [&](Vec3 p) { return plane.SignedDistance(p) <= 0.0f; });
        return all_below && !mesh.Empty() ? MeshHalves{{}, mesh} : MeshHalves{mesh, {}};
    }
    std::vector<float> distances = Distances(mesh, plane);
    SideBuilder above(mesh, distances);
    SideBuilder below(mesh, distances);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        SplitTriangle(&mesh.indices[i], distances, above, below);
    float tolerance = 10.0f * Tolerance(mesh);
    above.Cap(-plane.Normal, tolerance);
    below.Cap(plane.Normal, tolerance);
    MeshHalves halves{above.Take(), below.Take()};
    float whole = std::fabs(MeshVolume(mesh));
    if (std::fabs(MeshVolume(halves.above)) <= kEmptyVolumeShare * whole) return {{}, mesh};
    if (std::fabs(MeshVolume(halves.below)) <= kEmptyVolumeShare * whole) return {mesh, {}};
    return halves;
}

}  // namespace engine
