// "Rose": a long-stemmed rose with layered petals, leaves and thorns,
// standing in a lathe-turned vase.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>

namespace {

// A compound rose leaf: a short stalk with a tip leaflet and two pairs.
void add_leaf(Mesh& mesh, Vec3 at, Vec3 out, Vec3 up, double size)
{
    Vec3 tip = at + out * (0.7 * size) + up * (0.1 * size);
    add_tube(mesh, "leaves", "leaf", spline({at, at + out * (0.35 * size) + up * (0.08 * size), tip}, 6),
             {0.003, 0.003, 0.0025, 0.0022, 0.002, 0.002}, 6, End::tip, End::tip);
    Vec3 side = normalized(cross(out, up));
    Vec3 face = normalized(cross(side, out));
    auto leaflet = [&](Vec3 base, Vec3 dir, double len) {
        std::vector<Vec3> path;
        for (int i = 0; i < 9; ++i) {
            double t = i / 8.0;
            path.push_back(base + dir * (len * t) - face * (len * 0.15 * t * t));
        }
        add_blade(mesh, "leaves", "leaf", path, face, len * 0.3, len * 0.02, 0.4, 0.12);
    };
    leaflet(tip, normalized(out + up * 0.1), 0.45 * size);
    for (double s : {-1.0, 1.0}) {
        leaflet(at + out * (0.62 * size) + up * (0.09 * size), normalized(out * 0.6 + side * s), 0.35 * size);
        leaflet(at + out * (0.36 * size) + up * (0.07 * size), normalized(out * 0.4 + side * s), 0.3 * size);
    }
}

}  // namespace

Mesh make_rose()
{
    Mesh mesh;
    mesh.title = "Rose: a long-stemmed rose in a vase";
    mesh.notes = {"Lathe-turned vase; tube stem with thorns; compound leaves; a bloom of",
                  "cupped petals in five layers, opening outward, over green sepals."};
    add_material(mesh, "glaze", {0.2, 0.36, 0.7}, 0.8, 0.8, 500);
    add_material(mesh, "glaze_rim", {0.9, 0.88, 0.8}, 0.8, 0.7, 400);
    add_material(mesh, "stem", {0.2, 0.42, 0.15}, 0.8, 0.1, 30);
    add_material(mesh, "leaf", {0.13, 0.42, 0.14}, 0.8, 0.35, 150);
    add_material(mesh, "thorn", {0.45, 0.3, 0.15}, 0.8, 0.2, 60);
    add_material(mesh, "petal", {0.78, 0.04, 0.1}, 0.9, 0.35, 90);
    add_material(mesh, "petal_inner", {0.6, 0.02, 0.08}, 0.9, 0.3, 90);

    // The vase: foot, round belly, narrow neck, flared lip, hollow inside.
    add_lathe(mesh, "vase", "glaze", frame_at({0, 0, 0}),
              {{0.0, 0.0},
               {0.07, 0.0},
               {0.075, 0.012},
               {0.06, 0.03},
               {0.085, 0.07},
               {0.115, 0.14},
               {0.11, 0.2},
               {0.075, 0.26},
               {0.045, 0.3},
               {0.04, 0.33},
               {0.05, 0.36}},
              40);
    add_lathe(
        mesh, "vase_lip", "glaze_rim", frame_at({0, 0, 0}),
        {{0.05, 0.36}, {0.064, 0.378}, {0.066, 0.386}, {0.058, 0.388}, {0.045, 0.375}, {0.034, 0.35}, {0.0, 0.34}}, 40);

    // The stem rises out of the vase in a gentle curve toward the bloom.
    Vec3 bloom{0.04, 0.9, 0.03};
    std::vector<Vec3> stem =
        spline({{0, 0.3, 0}, {0.005, 0.42, 0}, {0.03, 0.62, 0.01}, {0.045, 0.8, 0.025}, bloom}, 40);
    add_tube(mesh, "stem", "stem", stem, std::vector<double>(stem.size(), 0.0065), 10, End::cap, End::tip);

    // Thorns: small hooked cones pointing up and out.
    for (int k = 0; k < 9; ++k) {
        size_t at = 12 + 3 * k;
        Vec3 p = stem[at], t = normalized(stem[at + 1] - stem[at]);
        double a = 2.4 * k;
        Vec3 out = normalized(cross(t, Vec3{std::cos(a), 0, std::sin(a)}));
        Frame f = frame_along(p, normalized(out + t * 0.5), t);
        add_lathe(mesh, "thorns", "thorn", f, {{0.0, -0.002}, {0.0045, 0.0}, {0.0, 0.016}}, 8);
    }
    // Leaves on three nodes.
    // Leaves turned to face up and toward the viewer.
    add_leaf(mesh, stem[15], normalized(Vec3{-1, 0.35, 0.2}), normalized(Vec3{0.2, 1, 1.1}), 0.22);
    add_leaf(mesh, stem[23], normalized(Vec3{1, 0.4, 0.15}), normalized(Vec3{-0.2, 1, 1.1}), 0.2);
    add_leaf(mesh, stem[31], normalized(Vec3{-0.8, 0.45, 0.4}), normalized(Vec3{0.3, 1, 1.0}), 0.17);

    // The bloom, tilted toward the viewer: sepals, then five layers of
    // petals from a tight bud in the middle to open petals outside.
    Vec3 axis = normalized(Vec3{0.1, 0.7, 0.8});
    Frame f = frame_along(bloom, axis, {1, 0, 0});
    add_ellipsoid(mesh, "sepals", "stem", frame_along(bloom + axis * 0.005, axis, {1, 0, 0}), {0.017, 0.02, 0.017}, 8,
                  12);
    for (int k = 0; k < 5; ++k) {
        double a = 2 * pi * k / 5 + 0.3;
        Vec3 radial = f.x * std::cos(a) + f.z * std::sin(a);
        std::vector<Vec3> path;
        for (int i = 0; i < 8; ++i) {
            double t = i / 7.0;
            path.push_back(bloom + axis * (0.015 + 0.01 * t - 0.03 * t * t) + radial * (0.012 + 0.05 * t));
        }
        add_blade(mesh, "sepals", "stem", path, axis, 0.012, 0.0015, 0.3, 0.1);
    }
    const double golden = 2.39996;
    int petal = 0;
    for (int layer = 0; layer < 5; ++layer) {
        int count = 3 + layer;
        double open = 0.05 + 0.2 * layer;      // outward lean of the petal tips
        double height = 0.06 + 0.014 * layer;  // along the axis
        double base_r = 0.004 + 0.008 * layer;
        double width = 0.04 + 0.014 * layer;
        for (int k = 0; k < count; ++k, ++petal) {
            double a = 2 * pi * k / count + golden * layer;
            Vec3 radial = f.x * std::cos(a) + f.z * std::sin(a);
            std::vector<Vec3> path;
            for (int i = 0; i < 10; ++i) {
                double t = i / 9.0;
                double r = base_r + height * (open * t * t + 0.15 * t);
                double h = height * (t - 0.35 * open * t * t * t);
                path.push_back(bloom + axis * (0.012 + h) + radial * r);
            }
            // The cup bends each petal's edges inward, around the bud.
            add_blade(mesh, layer < 2 ? "petals_inner" : "petals", layer < 2 ? "petal_inner" : "petal", path,
                      radial * -1.0, width, 0.0025, 0.7, 0.35 - 0.04 * layer);
        }
    }
    rotate_mesh(mesh, {0, 1, 0}, -15);
    rotate_mesh(mesh, {1, 0, 0}, 16);
    return mesh;
}
