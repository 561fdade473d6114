// "Porsche": a rounded rear-engined sports coupé. Units are metres; the
// nose points along +x, y up, before the car is turned to a three-quarter
// view from the front and above.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>

namespace {

// Builds one car mesh from two lofted shells, lathed wheels and small ellipsoids, capsules and a
// tube. Both shells are sampled at stations along x: the tables give height and width there,
// arch() raises the underside over the axles, and each station becomes one cross-section. The
// glasshouse chooses paint or glass quad by quad through a callback that reads the same station
// list. The two rotations at the end turn the whole mesh, so every part has to be added before
// them.
constexpr double front_axle = 1.27, rear_axle = -1.02, wheel_radius = 0.32, track = 0.7;
constexpr double belt = 0.86;  // height of the waistline where the glasshouse starts

// Eased step from 0 at e0 to 1 at e1. The edges may run downward: smooth(2.1, 1.7, x) is 0 for x
// >= 2.1 and 1 for x <= 1.7. They must differ, since their difference is the divisor.
double smooth(double e0, double e1, double x)
{
    double t = std::fmin(1, std::fmax(0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

// Piecewise-linear interpolation in a table of (x, value), x descending.
double table(const std::vector<Vec2>& t, double x)
{
    // Positions beyond either end of the table take the value of the nearest end entry.
    if (x >= t.front().u)
        return t.front().v;
    for (size_t k = 1; k < t.size(); ++k)
        if (x >= t[k].u) {
            double s = (x - t[k].u) / (t[k - 1].u - t[k].u);
            // The easing makes the curve level at each entry, so neighbouring spans join without a
            // kink. In body_top, x = 1.325 gives s = 0.25, eased to 0.156, and a height of 0.791.
            s = s * s * (3 - 2 * s);
            return t[k].v + (t[k - 1].v - t[k].v) * s;
        }
    return t.back().v;
}

// Top of the lower body (bonnet, wings, engine lid) along the car.
const std::vector<Vec2> body_top = {{2.2, 0.5},  {2.05, 0.62}, {1.7, 0.74},  {1.2, 0.8},   {0.7, 0.86},
                                    {0.0, 0.87}, {-0.9, 0.88}, {-1.5, 0.85}, {-1.9, 0.77}, {-2.2, 0.6}};
const std::vector<Vec2> half_width = {{2.2, 0.6},   {1.9, 0.78},  {1.3, 0.86},  {0.5, 0.84},
                                      {-0.3, 0.84}, {-1.0, 0.89}, {-1.7, 0.87}, {-2.2, 0.72}};
// Roof line of the glasshouse.
const std::vector<Vec2> roof = {{0.72, 0.84}, {0.45, 1.02}, {0.05, 1.27}, {-0.35, 1.3},
                                {-0.8, 1.22}, {-1.3, 1.04}, {-1.75, 0.86}};

double arch(double x)
{
    // The underside lies at 0.2 and rises in a half ellipse within 0.42 of an axle, up to 0.56
    // right above it. The test on d also keeps the square root's argument positive.
    double bottom = 0.2;
    for (double axle : {front_axle, rear_axle}) {
        double d = (x - axle) / (wheel_radius + 0.1);
        if (std::fabs(d) < 1)
            bottom = std::fmax(bottom, 0.2 + 0.36 * std::sqrt(1 - d * d));
    }
    return bottom;
}

}  // namespace

Mesh make_porsche()
{
    Mesh mesh;
    mesh.title = "Porsche: a rounded rear-engined sports coupe";
    mesh.notes = {"Lofted body shell with wheel arches and glasshouse, four wheels with tyres",
                  "and rims, head and tail lights."};
    add_material(mesh, "paint", {0.78, 0.06, 0.05}, 0.9, 0.6, 350);
    add_material(mesh, "glass", {0.1, 0.13, 0.17}, 1.0, 0.9, 700);
    add_material(mesh, "tyre", {0.07, 0.07, 0.075}, 1.0, 0.1, 20);
    add_material(mesh, "rim", {0.75, 0.76, 0.78}, 0.8, 0.9, 500);
    add_material(mesh, "headlight", {0.95, 0.93, 0.82}, 1.0, 0.9, 700);
    add_material(mesh, "taillight", {0.8, 0.03, 0.02}, 1.0, 0.8, 500);
    add_material(mesh, "trim", {0.12, 0.12, 0.13}, 1.0, 0.3, 80);

    // Lower body: rounded-box sections from nose to tail, cut up over the wheels.
    {
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        const int stations = 72;
        for (int i = 0; i < stations; ++i) {
            // Stations sit in the middle of 72 equal slices, so x runs from 2.169 to -2.169. It
            // never reaches 2.22, which keeps the base of the outer power below positive.
            double x = 2.2 - 4.4 * (i + 0.5) / stations;
            // Close to 1 along most of the car and about 0.54 at the first and last station, which
            // rounds off nose and tail.
            double end = std::pow(1 - std::pow(std::fabs(x) / 2.22, 8), 0.35);
            double top = table(body_top, x), bottom = arch(x), w = table(half_width, x) * end;
            double mid = 0.5 * (top + bottom), half = 0.5 * (top - bottom) * (0.4 + 0.6 * end);
            std::vector<Vec2> sec;
            for (const Vec2& p : superellipse_section(36, 1, 1, 3.2)) {
                // Front wings rise above the bonnet on either side.
                double wing =
                    0.06 * smooth(2.1, 1.7, x) * (1 - smooth(0.9, 0.5, x)) * std::fabs(p.u) * std::fmax(0.0, p.v);
                // Below its middle the section narrows, by 12% at the lowest point.
                double tuck = p.v < 0 ? 1 - 0.12 * (-p.v) : 1;
                sec.push_back({w * p.u * tuck, mid + half * p.v + wing});
            }
            // The path stays at height 0, so the v of a section point is its real height above the
            // ground.
            path.push_back({x, 0, 0});
            sections.push_back(sec);
        }
        add_loft(mesh, "body", "paint", path, sections, {0, 1, 0}, End::tip, End::tip);
    }
    // Glasshouse: narrower than the body and leaning in; the roof and the
    // pillars in paint, windscreen, side and rear windows in glass.
    {
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        std::vector<double> xs;
        const int stations = 30, around = 32;
        std::vector<Vec2> unit = superellipse_section(around, 1, 1, 3.0);
        for (int i = 0; i < stations; ++i) {
            double x = 0.72 - 2.47 * (i + 0.5) / stations;
            // The shell starts at 0.76, below the body's top line along its whole length, so no
            // gap opens between the two.
            double top = table(roof, x), bottom = belt - 0.1;
            double end = std::pow(1 - std::pow(std::fabs((x + 0.515) / 1.25), 6), 0.3);
            double w = (table(half_width, x) - 0.06) * (0.55 + 0.45 * end);
            std::vector<Vec2> sec;
            for (const Vec2& p : unit) {
                double y = bottom + (top - bottom) * 0.5 * (1 + p.v);
                // Full width at the bottom, 70% at the roof line.
                double lean = 1 - 0.3 * smooth(bottom, top, y);
                sec.push_back({w * p.u * lean, y});
            }
            path.push_back({x, 0, 0});
            sections.push_back(sec);
            xs.push_back(x);
        }
        // The sweep is built without being added, because the material choice has to be set on it
        // first.
        Sweep s = loft_sweep(path, sections, {0, 1, 0}, End::tip, End::tip);
        s.other_groups = {"windows"};
        s.other_materials = {"glass"};
        // Returns an index into other_groups, or -1 for the paint. The tests on u and v use the
        // unit section, so window edges keep their place around the ring while the cabin changes
        // size.
        s.pick = [&](size_t i, size_t j) {
            double x = 0.5 * (xs[i] + xs[i + 1]);
            double v = 0.5 * (unit[j].v + unit[(j + 1) % unit.size()].v);
            double u = 0.5 * (unit[j].u + unit[(j + 1) % unit.size()].u);
            bool side = v > -0.35 && v < 0.62 && x < 0.45 && x > -1.45;
            bool screen = v >= 0.62 && std::fabs(u) < 0.75 && x > 0.12 && x < 0.66;
            bool rear = v >= 0.3 && std::fabs(u) < 0.72 && x < -0.75 && x > -1.62;
            bool pillar = std::fabs(x - 0.08) < 0.07 || std::fabs(x + 0.72) < 0.06;
            // A pillar interrupts only the side glass. At x = 0.08 and v = 0 the quad is paint; at
            // x = 0.3 and v = 0 it is glass.
            return (side || screen || rear) && !(pillar && !screen && !rear) ? 0 : -1;
        };
        add_sweep(mesh, "roof", "paint", s);
    }
    // Wheels: tyre, rim and hub on each corner.
    for (double ax : {front_axle, rear_axle})
        for (double side : {-1.0, 1.0}) {
            // The frame's y axis points away from the car, so positive heights in the profiles
            // below face outward on both sides.
            Frame f = frame_along({ax, wheel_radius, side * track}, {0, 0, side}, {1, 0, 0});
            add_lathe(mesh, "tyres", "tyre", f,
                      {{0.2, -0.08},
                       {0.23, -0.11},
                       {0.27, -0.115},
                       {0.305, -0.105},
                       {0.32, -0.07},
                       {0.32, 0.07},
                       {0.305, 0.105},
                       {0.27, 0.115},
                       {0.23, 0.11},
                       {0.2, 0.08}},
                      32);
            // Both ends of the tyre profile are closed with flat discs, the outer one at 0.08. The
            // rim's face lies at 0.1 and beyond, otherwise that disc would hide it.
            add_lathe(mesh, "rims", "rim", f,
                      {{0.215, 0.0}, {0.215, 0.1}, {0.19, 0.11}, {0.08, 0.1}, {0.05, 0.128}, {0.0, 0.13}}, 24);
        }
    // Round headlights in the front wings, a tail-light band, door mirrors.
    for (double side : {-1.0, 1.0}) {
        // The small radius lies along the tilted y axis, which makes a flat lens facing forward
        // and slightly up.
        add_ellipsoid(mesh, "headlights", "headlight", frame_along({1.9, 0.7, side * 0.56}, {1, 0.35, 0}, {0, 1, 0}),
                      {0.11, 0.05, 0.11}, 8, 20);
        add_ellipsoid(mesh, "mirrors", "paint", frame_at({0.42, 0.9, side * 0.8}), {0.06, 0.045, 0.07}, 8, 12);
        add_ellipsoid(mesh, "indicators", "headlight", frame_at({2.1, 0.45, side * 0.45}), {0.03, 0.03, 0.09}, 6, 12);
    }
    add_capsule(mesh, "taillights", "taillight", {-2.02, 0.62, -0.5}, {-2.02, 0.62, 0.5}, 0.045, 12);
    add_capsule(mesh, "bumpers", "trim", {-2.15, 0.42, -0.55}, {-2.15, 0.42, 0.55}, 0.04, 10);
    add_capsule(mesh, "bumpers", "trim", {2.15, 0.36, -0.4}, {2.15, 0.36, 0.4}, 0.04, 10);
    add_tube(mesh, "exhaust", "rim", {{-1.95, 0.28, 0.35}, {-2.22, 0.28, 0.35}}, {0.045, 0.045}, 12, End::cap,
             End::cap);

    // The turn about the vertical axis comes first; in the other order the car would lean to one
    // side.
    rotate_mesh(mesh, {0, 1, 0}, -29);
    rotate_mesh(mesh, {1, 0, 0}, 27);
    return mesh;
}
