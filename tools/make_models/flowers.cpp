// "Flowers": a small bunch of flowers in a clay pot: stems, leaves, and
// petals in several colours around yellow centres.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>

namespace {

// A flower head at `centre` facing along `axis`: a domed centre and a ring
// of petals curving outward.
void add_flower(Mesh& mesh, const char* petal_group, const char* petal_material, Vec3 centre, Vec3 axis, int petals,
                double petal_length, double petal_width, double turn)
{
    // f.y is the way the flower faces; f.x and f.z span the plane in which the petals spread.
    Frame f = frame_along(centre, axis, {1, 0, 0});
    add_ellipsoid(mesh, "centres", "centre", f, {petal_length * 0.3, petal_length * 0.14, petal_length * 0.3}, 8, 16);
    for (int k = 0; k < petals; ++k) {
        // turn counts in petal spacings, not radians: 0.25 with 8 petals starts the ring a quarter
        // of 45 degrees round.
        double a = 2 * pi * (k + turn) / petals;
        Vec3 radial = f.x * std::cos(a) + f.z * std::sin(a);
        std::vector<Vec3> path;
        for (int i = 0; i < 8; ++i) {
            double t = i / 7.0;
            // Petals start at 0.12 of their length, inside the centre's radius of 0.3, so their
            // roots are hidden.
            double r = petal_length * (0.12 + 0.88 * t);
            // Rises to 0.02 of the length at t = 1/3, then droops to -0.06 at the tip. Odd petals
            // sit a little higher so that neighbours don't lie in one surface; with an even petal
            // count this alternates all the way round.
            double lift = petal_length * (0.12 * t - 0.18 * t * t + 0.02 * (k % 2));
            path.push_back(centre + radial * r + f.y * lift);
        }
        add_blade(mesh, petal_group, petal_material, path, f.y, petal_width, petal_length * 0.02, 0.6, 0.12);
    }
}

}  // namespace

Mesh make_flowers()
{
    Mesh mesh;
    mesh.title = "Flowers: a small bunch of flowers in a clay pot";
    mesh.notes = {"Lathe-turned pot and soil, tube stems, lofted leaves and petals."};
    // Each colour named in the stem table must be listed here, because write_mesh refuses a group
    // whose material is unknown.
    add_material(mesh, "clay", {0.72, 0.36, 0.2}, 0.8, 0.15, 30);
    add_material(mesh, "soil", {0.22, 0.14, 0.08}, 0.9, 0.0, 10);
    add_material(mesh, "stem", {0.25, 0.5, 0.18}, 0.8, 0.1, 30);
    add_material(mesh, "leaf", {0.18, 0.55, 0.2}, 0.8, 0.3, 120);
    add_material(mesh, "centre", {0.85, 0.65, 0.1}, 0.8, 0.2, 40);
    add_material(mesh, "red", {0.85, 0.1, 0.12}, 0.8, 0.3, 100);
    add_material(mesh, "yellow", {0.97, 0.82, 0.15}, 0.8, 0.3, 100);
    add_material(mesh, "violet", {0.55, 0.25, 0.8}, 0.8, 0.3, 100);
    add_material(mesh, "pink", {0.97, 0.55, 0.72}, 0.8, 0.3, 100);
    add_material(mesh, "white", {0.95, 0.95, 0.9}, 0.8, 0.3, 100);

    // The pot: a rolled rim, walls tapering to the foot.
    add_lathe(mesh, "pot", "clay", frame_at({0, 0, 0}),
              {{0.0, 0.0},
               {0.15, 0.0},
               {0.16, 0.01},
               {0.2, 0.27},
               {0.235, 0.28},
               {0.24, 0.3},
               {0.24, 0.36},
               {0.228, 0.37},
               {0.215, 0.36},
               {0.205, 0.3}},
              40);
    // The edge reaches 0.001 past the pot's inner wall at the same height, so no slit shows
    // between them.
    add_lathe(mesh, "soil", "soil", frame_at({0, 0, 0}), {{0.206, 0.3}, {0.15, 0.325}, {0.0, 0.335}}, 40);

    struct Stem {
        Vec3 base, bend, head;
        const char* group;
        const char* colour;
        int petals;
        double length, width;
    };
    // Stems that share a petal group must share its colour too, since a group carries one
    // material. The bases, at y = 0.33, lie just under the soil's surface.
    const Stem stems[] = {
        {{0.0, 0.33, 0.0}, {0.0, 0.7, 0.04}, {0.0, 1.12, 0.08}, "petals_red", "red", 8, 0.11, 0.045},
        {{0.05, 0.33, 0.03}, {0.16, 0.65, 0.05}, {0.33, 0.95, 0.1}, "petals_yellow", "yellow", 12, 0.1, 0.028},
        {{-0.05, 0.33, 0.02}, {-0.15, 0.66, 0.06}, {-0.32, 0.98, 0.12}, "petals_violet", "violet", 6, 0.1, 0.05},
        {{0.03, 0.33, -0.05}, {0.08, 0.7, -0.1}, {0.16, 1.06, -0.16}, "petals_pink", "pink", 8, 0.09, 0.04},
        {{-0.03, 0.33, -0.04}, {-0.1, 0.68, -0.07}, {-0.17, 1.04, -0.12}, "petals_white", "white", 14, 0.1, 0.022},
        {{0.02, 0.33, 0.06}, {0.07, 0.6, 0.16}, {0.13, 0.84, 0.3}, "petals_violet", "violet", 6, 0.085, 0.045},
        {{-0.02, 0.33, 0.05}, {-0.07, 0.58, 0.15}, {-0.14, 0.8, 0.28}, "petals_red", "red", 8, 0.09, 0.04},
    };
    // The stem's number, used to vary the turn of the petals and the direction of the leaves.
    int k = 0;
    for (const Stem& s : stems) {
        std::vector<Vec3> path = spline({s.base, s.bend, s.head}, 16);
        std::vector<double> radii(path.size(), 0.008);
        add_tube(mesh, "stems", "stem", path, radii, 8, End::cap, End::cap);
        // Measured over the last two steps of the path, to follow the stem's direction at its
        // head.
        Vec3 axis = normalized(path.back() - path[path.size() - 3]);
        // Tips the flower toward +z: an upright axis leans by about 31 degrees. The turn of 0.25 *
        // k sets the two violet flowers, k = 2 and 5, at different angles.
        add_flower(mesh, s.group, s.colour, s.head, normalized(axis + Vec3{0, 0, 0.6}), s.petals, s.length * 1.25,
                   s.width * 1.25, 0.25 * k);
        // Two leaves from the lower half of the stem, on opposite sides.
        for (int side = 0; side < 2; ++side) {
            // The leaves start at points 4 and 6, and the tangent reads up to point 7, so the path
            // needs at least 8 points.
            Vec3 at = path[4 + 2 * side];
            Vec3 tangent = normalized(path[5 + 2 * side] - at);
            Vec3 out =
                normalized(cross(tangent, Vec3{std::sin(1.7 * k + side * pi), 0, std::cos(1.7 * k + side * pi)}));
            if (side)
                out = out * -1.0;
            // Leans the leaf away from the pot's axis, more strongly the further out the stem is
            // at this point.
            out = normalized(out + Vec3{at.x, 0, at.z} * 3.0);
            std::vector<Vec3> leaf;
            for (int i = 0; i < 10; ++i) {
                double t = i / 9.0;
                // The leaf climbs along the stem by about 0.02 near t = 0.4, then sinks to 0.02
                // below its start at the tip.
                leaf.push_back(at + out * (0.2 * t) + tangent * (0.1 * t - 0.12 * t * t));
            }
            // The double cross product is the stem's direction with its part along out removed,
            // giving the blade a face direction square to its length.
            add_blade(mesh, "leaves", "leaf", leaf, cross(out, cross(tangent, out)), 0.035, 0.003, 0.35, 0.25);
        }
        ++k;
    }
    rotate_mesh(mesh, {1, 0, 0}, 12);
    return mesh;
}
