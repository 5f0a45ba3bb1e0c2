#include "engine/kits/slicer_mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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

// Lookups from a key to the vertex made for it, in one array of open addressing:
// a cut makes one entry per crossed edge, and a node per entry (a standard
// unordered map) would cost one allocation each. Keys are never 0 (crossing keys
// carry their top bit).
class CrossingIndex {
  public:
    explicit CrossingIndex(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, {});
    }

    // The slot for `key`: its value when found (`found` true), else where to put it.
    uint32_t& Find(uint64_t key, bool& found) {
        if (2 * (used_ + 1) > slots_.size()) Grow();
        std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.key == key) {
                found = true;
                return slot.value;
            }
            if (slot.key == 0) {
                found = false;
                slot.key = key;
                ++used_;
                return slot.value;
            }
        }
    }

  private:
    struct Slot {
        uint64_t key = 0;
        uint32_t value = 0;
    };

    static std::size_t Hash(uint64_t key) {
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(key ^ (key >> 31));
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, {});
        used_ = 0;
        bool found = false;
        for (const Slot& slot : old)
            if (slot.key != 0) Find(slot.key, found) = slot.value;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// A triangle's corners on one side of the cut: at most four (a corner of its own
// and two crossings, or two corners and two crossings).
struct SideCorners {
    std::array<uint32_t, 4> index{};
    std::size_t count = 0;
    void Add(uint32_t i) { index[count++] = i; }
    bool Empty() const { return count == 0; }
};

// How big each side of the cut will be, counted before building so that each
// side's arrays are allocated once.
struct CutSize {
    std::size_t vertices_above = 0;
    std::size_t vertices_below = 0;
    std::size_t triangles_above = 0;
    std::size_t triangles_below = 0;
    std::size_t crossed = 0;  // triangles with corners on both sides
};

CutSize Measure(const Mesh& mesh, const std::vector<float>& distances) {
    CutSize size;
    for (float d : distances)
        ++(d >= 0.0f ? size.vertices_above : size.vertices_below);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        int up = 0;
        for (std::size_t k = 0; k < 3; ++k)
            up += distances[mesh.indices[i + k]] >= 0.0f;
        size.triangles_above += up > 0;
        size.triangles_below += up < 3;
        size.crossed += up > 0 && up < 3;
    }
    return size;
}

// One side of the cut: the source's vertices it uses, the points where crossed
// edges meet the plane, its triangles, and the cut edges its cap must close.
class SideBuilder {
  public:
    // `vertices` and `triangles` are this side's counts from Measure.
    SideBuilder(const Mesh& source, const std::vector<float>& distances, std::size_t vertices,
                std::size_t triangles, std::size_t crossed)
        : source_(source),
          distances_(distances),
          original_(source.positions.size(), kNone),
          crossing_(crossed) {
        // Each crossed triangle adds up to two crossing points, two triangles and
        // one cut edge; each cut edge adds at most two cap vertices and a triangle.
        const std::size_t made = vertices + 4 * crossed + 4;
        mesh_.positions.reserve(made);
        mesh_.normals.reserve(made);
        if (colors_) mesh_.colors.reserve(made);
        mesh_.indices.reserve(3 * (triangles + 3 * crossed + 4));
        edges_.reserve(crossed);
    }

    uint32_t Original(uint32_t index) {
        uint32_t& made = original_[index];
        if (made == kNone) made = Push({source_.positions[index], NormalOf(index), ColorOf(index)});
        return made;
    }

    // The point on edge (above, below) where it meets the plane; keyed by the
    // pair so that both triangles of an edge share it.
    uint32_t Crossing(uint32_t above, uint32_t below) {
        uint64_t key = (1ull << 63) | (uint64_t(above) << 32) | below;
        bool found = false;
        uint32_t& made = crossing_.Find(key, found);
        if (found) return made;
        float t = distances_[above] / (distances_[above] - distances_[below]);
        Vec3 a = source_.positions[above];
        Vec3 normal = NormalOf(above) + (NormalOf(below) - NormalOf(above)) * t;
        float length = glm::length(normal);
        made = Push({a + (source_.positions[below] - a) * t, length > 0.0f ? normal / length : kUp,
                     Mix(ColorOf(above), ColorOf(below), t)});
        return made;
    }

    // A convex polygon of this side's vertices, as a fan; triangles with two equal
    // corners (from vertices lying on the plane) are dropped.
    void Polygon(const SideCorners& corners) {
        for (std::size_t k = 1; k + 1 < corners.count; ++k)
            Triangle(corners.index[0], corners.index[k], corners.index[k + 1]);
    }

    void CapEdge(uint32_t from, uint32_t to) {
        Vec3 a = mesh_.positions[from];
        Vec3 b = mesh_.positions[to];
        if (a != b) edges_.push_back({a, b, colors_ ? mesh_.colors[from] : Color{}});
    }

    void Cap(Vec3 outward, float tolerance);
    Mesh Take() { return std::move(mesh_); }

  private:
    static constexpr uint32_t kNone = ~0u;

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

    // The cut edges in loop order, and where each loop ends in that order.
    struct Loops {
        std::vector<const CutEdge*> edges;
        std::vector<std::size_t> ends;
    };
    Loops ChainLoops(float tolerance) const;
    void FanLoop(const CutEdge* const* loop, std::size_t count, Vec3 outward);

    const Mesh& source_;
    const std::vector<float>& distances_;
    bool colors_ = !source_.colors.empty();
    Mesh mesh_;
    std::vector<uint32_t> original_;  // the vertex made for each source vertex, or kNone
    CrossingIndex crossing_;
    std::vector<CutEdge> edges_;
};

// Chains the cut edges into loops (each point starts one edge on a closed surface).
// Ends meet exactly where both triangles of an edge share its vertices; meshes whose
// faces repeat a corner with rounding are joined to the nearest start within
// `tolerance`. Starts are looked up in one sorted array (equal starts in the order
// their edges were made).
SideBuilder::Loops SideBuilder::ChainLoops(float tolerance) const {
    struct Start {
        PointKey key;
        std::size_t edge;
    };
    auto before = [](const Start& a, const Start& b) {
        return a.key.bits != b.key.bits ? a.key.bits < b.key.bits : a.edge < b.edge;
    };
    std::vector<Start> starts;
    starts.reserve(edges_.size());
    for (std::size_t i = 0; i < edges_.size(); ++i)
        starts.push_back({KeyOf(edges_[i].from), i});
    std::sort(starts.begin(), starts.end(), before);
    std::vector<bool> used(edges_.size(), false);
    auto next_after = [&](Vec3 end) -> std::size_t {
        const Start probe{KeyOf(end), 0};
        for (auto it = std::lower_bound(starts.begin(), starts.end(), probe, before);
             it != starts.end() && it->key == probe.key; ++it)
            if (!used[it->edge]) return it->edge;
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
    Loops loops;
    loops.edges.reserve(edges_.size());
    for (std::size_t first = 0; first < edges_.size(); ++first) {
        if (used[first]) continue;
        for (std::size_t at = first; at < edges_.size() && !used[at];
             at = next_after(edges_[at].to)) {
            used[at] = true;
            loops.edges.push_back(&edges_[at]);
        }
        loops.ends.push_back(loops.edges.size());
    }
    return loops;
}

// Each edge's winding already faces the cap outwards, so (centroid, start, next start)
// does too; the last edge closes on the first.
void SideBuilder::FanLoop(const CutEdge* const* loop, std::size_t count, Vec3 outward) {
    if (count < 3) return;
    Vec3 centroid(0.0f);
    for (std::size_t i = 0; i < count; ++i)
        centroid += loop[i]->from;
    centroid /= static_cast<float>(count);
    uint32_t centre = Push({centroid, outward, loop[0]->color});
    // The ring's vertices are made one after another, so the k-th is ring + k.
    const uint32_t ring = centre + 1;
    for (std::size_t i = 0; i < count; ++i)
        Push({loop[i]->from, outward, loop[i]->color});
    for (std::size_t i = 0; i < count; ++i)
        Triangle(centre, ring + static_cast<uint32_t>(i),
                 ring + static_cast<uint32_t>((i + 1) % count));
}

void SideBuilder::Cap(Vec3 outward, float tolerance) {
    Loops loops = ChainLoops(tolerance);
    std::size_t begin = 0;
    for (std::size_t end : loops.ends) {
        FanLoop(loops.edges.data() + begin, end - begin, outward);
        begin = end;
    }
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
    SideCorners up;
    SideCorners down;
    uint32_t exit_up = 0, exit_down = 0, entry_up = 0, entry_down = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t a = corner[i];
        uint32_t b = corner[(i + 1) % 3];
        bool a_above = distances[a] >= 0.0f;
        if (a_above)
            up.Add(above.Original(a));
        else
            down.Add(below.Original(a));
        if (a_above == (distances[b] >= 0.0f)) continue;
        uint32_t top = a_above ? a : b;
        uint32_t bottom = a_above ? b : a;
        uint32_t in_up = above.Crossing(top, bottom);
        uint32_t in_down = below.Crossing(top, bottom);
        up.Add(in_up);
        down.Add(in_down);
        (a_above ? exit_up : entry_up) = in_up;
        (a_above ? exit_down : entry_down) = in_down;
    }
    above.Polygon(up);
    below.Polygon(down);
    if (up.Empty() || down.Empty()) return;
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
    const CutSize size = Measure(mesh, distances);
    SideBuilder above(mesh, distances, size.vertices_above, size.triangles_above, size.crossed);
    SideBuilder below(mesh, distances, size.vertices_below, size.triangles_below, size.crossed);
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
