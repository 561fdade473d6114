// "F-16 Jet": a single-engine fighter. Units are metres; the nose points
// along +x, the right wing along -z, y up, before the model is turned to
// a three-quarter view from above.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>

namespace {

// A lifting surface: airfoil sections from root to tip. Each station gives
// the leading-edge and trailing-edge positions along x and the offset along
// the span axis; `vertical` puts the span along y (the fin), else along z.
struct Station {
    double span, leading, trailing, lift;
};
void add_surface(Mesh& mesh, const char* group, const char* material, const std::vector<Station>& stations,
                 double thickness_ratio, bool vertical)
{
    Sweep s;
    s.start = End::cap;
    s.end = End::cap;
    for (const Station& st : stations) {
        double chord = st.leading - st.trailing, mid = 0.5 * (st.leading + st.trailing);
        std::vector<Vec3> ring;
        for (const Vec2& p : airfoil_section(24, chord, chord * thickness_ratio)) {
            if (vertical)
                ring.push_back({mid + p.u, st.span, st.lift + p.v});
            else
                ring.push_back({mid + p.u, st.lift + p.v, st.span});
        }
        s.rings.push_back(ring);
    }
    add_sweep(mesh, group, material, s);
}

double smooth(double e0, double e1, double x)
{
    double t = std::fmin(1, std::fmax(0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

}  // namespace

Mesh make_jet()
{
    Mesh mesh;
    mesh.title = "F-16 Jet: a single-engine jet fighter";
    mesh.notes = {"Lofted fuselage with nose cone, bubble canopy, intake under the fuselage,",
                  "swept wings with wingtip missiles, tailplanes, one fin, exhaust nozzle."};
    add_material(mesh, "paint", {0.56, 0.6, 0.64}, 0.9, 0.35, 120);
    add_material(mesh, "dark_paint", {0.36, 0.39, 0.43}, 0.9, 0.3, 100);
    add_material(mesh, "canopy", {0.16, 0.14, 0.08}, 1.0, 0.9, 600);
    add_material(mesh, "metal", {0.42, 0.38, 0.34}, 0.8, 0.8, 400);
    add_material(mesh, "intake", {0.04, 0.04, 0.05}, 1.0, 0.1, 20);
    add_material(mesh, "missile", {0.9, 0.9, 0.88}, 0.9, 0.4, 200);

    // Fuselage: from the nose tip (x = 8) back to the nozzle (x = -6.6);
    // round at the nose, widened by the wing strakes in the middle.
    {
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        const int stations = 40;
        for (int i = 0; i < stations; ++i) {
            double x = 7.9 - 14.5 * i / (stations - 1.0);
            double nose = std::pow(std::fmax(0.0, std::fmin(1.0, (8.0 - x) / 3.4)), 0.55);
            double r = 0.7 * (0.06 + 0.94 * nose);
            double tail = smooth(-4.0, -6.6, x);
            double w = r * (1 - 0.15 * tail) * (1 + 0.12 * smooth(4, 1, x) * (1 - tail));
            double h = r * (1 - 0.12 * tail);
            double exponent = 2.0 + 0.4 * smooth(5, 2, x);
            path.push_back({x, 0.1 * smooth(6, 3, x) - 0.05 * tail, 0});
            sections.push_back(superellipse_section(32, w, h, exponent));
        }
        add_loft(mesh, "fuselage", "paint", path, sections, {0, 1, 0}, End::tip, End::cap);
    }
    // Spine behind the canopy, running back to the fin.
    {
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        for (int i = 0; i < 16; ++i) {
            double t = i / 15.0, x = 3.4 - 9.6 * t;
            double h = 0.32 * std::sin(pi * std::fmin(1.0, t * 1.15)) + 0.02;
            path.push_back({x, 0.47, 0});
            sections.push_back(ellipse_section(20, 0.35 * (1 - 0.4 * t), h));
        }
        add_loft(mesh, "spine", "paint", path, sections, {0, 1, 0}, End::tip, End::tip);
    }
    add_ellipsoid(mesh, "canopy", "canopy", frame_along({4.0, 0.56, 0}, {1, 0.06, 0}, {0, 1, 0}), {0.5, 1.4, 0.42}, 14,
                  28);

    // Intake under the fuselage, a rounded mouth with a dark inside.
    {
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        for (int i = 0; i < 12; ++i) {
            double t = i / 11.0, x = 3.0 - 5.0 * t;
            path.push_back({x, -0.62 + 0.25 * t, 0});
            sections.push_back(superellipse_section(24, 0.5 - 0.1 * t, 0.36 - 0.1 * t, 3.0));
        }
        add_loft(mesh, "intake", "paint", path, sections, {0, 1, 0}, End::cap, End::tip);
        add_ellipsoid(mesh, "intake_mouth", "intake", frame_along({3.01, -0.62, 0}, {0, 1, 0}, {1, 0, 0}),
                      {0.04, 0.3, 0.43}, 8, 24);
    }

    // Wings, tailplanes and the fin.
    for (double side : {-1.0, 1.0}) {
        add_surface(mesh, "wings", "paint",
                    {{side * 0.45, 4.6, -3.3, 0.0},
                     {side * 1.0, 1.0, -3.4, 0.0},
                     {side * 2.8, -0.6, -3.55, 0.0},
                     {side * 4.7, -2.2, -3.7, 0.0}},
                    0.05, false);
        add_surface(mesh, "tailplanes", "dark_paint", {{side * 0.7, -4.4, -6.9, -0.05}, {side * 3.1, -5.9, -7.3, -0.2}},
                    0.06, false);
        // Ventral fin under the rear fuselage, canted outward.
        Frame ventral = frame_along({0, 0, side * 0.42}, rotate_about({0, 0, 1}, {1, 0, 0}, side * 20), {1, 0, 0});
        add_extrusion(mesh, "ventral_fins", "dark_paint", ventral,
                      {{-4.3, 0.38}, {-5.9, 0.38}, {-5.95, 0.95}, {-5.45, 0.95}}, 0.05);
        // Wingtip missile on its rail.
        add_capsule(mesh, "missiles", "missile", {-3.3, 0, side * 4.82}, {-0.8, 0, side * 4.82}, 0.065, 12);
        add_tube(mesh, "missiles", "missile", {{-2.4, 0, side * 4.82}, {-1.6, 0, side * 4.82}}, {0.09, 0.09}, 8,
                 End::cap, End::cap);
    }
    add_surface(mesh, "fin", "dark_paint", {{0.45, -3.4, -6.9, 0}, {2.0, -5.2, -7.0, 0}, {3.3, -6.1, -7.2, 0}}, 0.07,
                true);

    // Exhaust nozzle: a tapered metal ring with a dark cone inside.
    Frame aft = frame_along({-6.45, -0.05, 0}, {-1, 0, 0}, {0, 1, 0});
    add_lathe(mesh, "nozzle", "metal", aft,
              {{0.5, 0.0}, {0.49, 0.4}, {0.45, 1.1}, {0.42, 1.12}, {0.4, 0.7}, {0.3, 0.35}}, 32);
    add_lathe(mesh, "nozzle_inside", "intake", aft, {{0.31, 0.36}, {0.2, 0.5}, {0.0, 0.55}}, 24);

    rotate_mesh(mesh, {0, 1, 0}, -161);
    rotate_mesh(mesh, {1, 0, 0}, 32);
    return mesh;
}
