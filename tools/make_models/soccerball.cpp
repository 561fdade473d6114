// "Soccerball": a truncated icosahedron inflated toward a sphere, one group
// per panel: 12 black pentagons and 20 white hexagons with sunken seams.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int levels = 5;          // rings of each panel from its centre to its seam
constexpr double inflation = 0.8;  // 0: flat panels, 1: on the sphere
constexpr double seam_depth = 0.03;

// One panel: the flat polygon subdivided into rings, pushed outward, the
// outermost ring sunk into a seam; the centre stays one polygon.
void add_panel(Mesh& mesh, const std::string& group, const char* material, const std::vector<Vec3>& corners,
               double radius)
{
    size_t n = corners.size();
    Vec3 c{0, 0, 0};
    for (const Vec3& q : corners)
        c = c + q;
    c = c * (1.0 / n);
    Vec3 ax = normalized(corners[0] - c), ay = cross(normalized(c), ax);
    double span = length(corners[0] - c);

    auto place = [&](Vec3 flat, int level) {
        double rf = length(flat);
        double r = rf + (radius - rf) * inflation;
        if (level == levels)
            r -= seam_depth * radius;
        else if (level == levels - 1)
            r -= 0.2 * seam_depth * radius;
        Vec3 p = normalized(flat) * r;
        int v = add_vertex(mesh, p);
        int t = add_texcoord(mesh, {0.5 + 0.5 * dot(flat - c, ax) / span, 0.5 + 0.5 * dot(flat - c, ay) / span});
        return Corner{v, t};
    };
    // rings[k]: n * k points, sector by sector.
    std::vector<std::vector<Corner>> rings(levels + 1);
    for (int k = 1; k <= levels; ++k)
        for (size_t s = 0; s < n; ++s)
            for (int i = 0; i < k; ++i) {
                double f = double(k) / levels, w = double(i) / k;
                Vec3 flat = c + (corners[s] - c) * (f * (1 - w)) + (corners[(s + 1) % n] - c) * (f * w);
                rings[k].push_back(place(flat, k));
            }
    Group& g = group_named(mesh, group, material);
    auto emit = [&](std::vector<Corner> f) {
        // Counter-clockwise seen from outside: the normal points away from the centre.
        Vec3 a = mesh.positions[f[0].v - 1], b = mesh.positions[f[1].v - 1], d = mesh.positions[f[2].v - 1];
        if (dot(cross(b - a, d - a), a) < 0)
            std::reverse(f.begin(), f.end());
        g.faces.push_back(Face{f, true});
    };
    emit(rings[1]);
    for (int k = 1; k < levels; ++k) {
        const std::vector<Corner>&inner = rings[k], &outer = rings[k + 1];
        for (size_t s = 0; s < n; ++s) {
            auto a = [&](int i) { return inner[(s * k + i) % inner.size()]; };
            auto b = [&](int i) { return outer[(s * (k + 1) + i) % outer.size()]; };
            for (int i = 0; i <= k; ++i)
                emit({b(i), b(i + 1), a(i)});
            for (int i = 0; i < k; ++i)
                emit({a(i), b(i + 1), a(i + 1)});
        }
    }
}

}  // namespace

Mesh make_soccerball()
{
    Mesh mesh;
    mesh.title = "Soccerball: a truncated icosahedron inflated toward a sphere";
    mesh.notes = {"12 black pentagons and 20 white hexagons, one group per panel;",
                  "each panel's centre is one 5- or 6-corner face, its rings triangles."};
    add_material(mesh, "black", {0.05, 0.05, 0.06}, 1.0, 0.45, 250);
    add_material(mesh, "white", {0.92, 0.92, 0.9}, 0.9, 0.35, 150);

    std::vector<std::vector<Vec3>> pentagons, hexagons;
    truncated_icosahedron(pentagons, hexagons);
    const double radius = length(pentagons[0][0]);
    char name[32];
    for (size_t k = 0; k < pentagons.size(); ++k) {
        std::snprintf(name, sizeof name, "pentagon%02zu", k + 1);
        add_panel(mesh, name, "black", pentagons[k], radius);
    }
    for (size_t k = 0; k < hexagons.size(); ++k) {
        std::snprintf(name, sizeof name, "hexagon%02zu", k + 1);
        add_panel(mesh, name, "white", hexagons[k], radius);
    }
    // A pentagon toward the viewer, the ball turned a little so it reads as round.
    Vec3 front{0, 0, 0};
    for (const Vec3& p : pentagons[0])
        front = front + p;
    front = normalized(front);
    Vec3 axis = cross(front, {0, 0, 1});
    rotate_mesh(mesh, axis, std::acos(front.z) * 180 / pi);
    rotate_mesh(mesh, {1, 0, 0}, 18);
    rotate_mesh(mesh, {0, 1, 0}, -24);
    return mesh;
}
