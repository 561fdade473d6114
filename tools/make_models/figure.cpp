// "Figure": a person standing at ease, facing the viewer and turned a little
// to one side. Units are metres, feet on y = 0.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>

namespace {

// A limb through control points, its radius eased from one value to the next.
void add_limb(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& control,
              const std::vector<double>& radii, int samples)
{
    // r below gets one radius per sample, to pair with the points of this path. Needs at least two
    // samples and two radii, or the divisions and the index arithmetic break down.
    std::vector<Vec3> path = spline(control, samples);
    std::vector<double> r;
    for (int i = 0; i < samples; ++i) {
        double u = double(i) / (samples - 1) * (radii.size() - 1);
        // Held to the last interval so that k + 1 stays in range: with 4 radii and 22 samples, i =
        // 21 gives u = 3, k = 2, t = 1, which lands exactly on radii[3].
        size_t k = std::min(static_cast<size_t>(u), radii.size() - 2);
        // The eased share s is flat at t = 0 and t = 1, so the limb shows no crease where one
        // given radius hands over to the next.
        double t = u - k, s = t * t * (3 - 2 * t);
        r.push_back(radii[k] + (radii[k + 1] - radii[k]) * s);
    }
    add_tube(mesh, group, material, path, r, 20, End::tip, End::tip);
}

// A body section loft along y: (height, half width, half depth, forward shift).
struct Slice {
    // w runs across the body and d front to back; x is not here because add_body takes one x for
    // the whole loft.
    double y, w, d, z;
};
void add_body(Mesh& mesh, const char* group, const char* material, const std::vector<Slice>& slices, double x,
              double squareness)
{
    std::vector<Vec3> path;
    std::vector<std::vector<Vec2>> sections;
    for (const Slice& s : slices) {
        path.push_back({x, s.y, s.z});
        sections.push_back(superellipse_section(28, s.w, s.d, squareness));
    }
    // The path climbs along y, so z is handed over as the reference direction that orients each
    // section's depth.
    add_loft(mesh, group, material, path, sections, {0, 0, 1}, End::tip, End::tip);
}

}  // namespace

Mesh make_figure()
{
    Mesh mesh;
    mesh.title = "Figure: a person standing at ease";
    mesh.notes = {"Head, neck, torso, arms with hands, legs with shoes; about 1.8 units tall."};
    add_material(mesh, "skin", {0.87, 0.66, 0.53}, 0.9, 0.15, 30);
    add_material(mesh, "hair", {0.24, 0.15, 0.09}, 0.9, 0.2, 60);
    add_material(mesh, "shirt", {0.22, 0.45, 0.75}, 0.8, 0.1, 20);
    add_material(mesh, "trousers", {0.25, 0.24, 0.3}, 0.8, 0.1, 20);
    add_material(mesh, "shoe", {0.35, 0.2, 0.1}, 0.8, 0.5, 300);
    add_material(mesh, "eye", {0.08, 0.06, 0.05}, 1.0, 0.6, 400);

    // Head: skull, jaw, nose, ears, eyes, hair; the chin a little down and
    // the head a little large, so it reads well seen from waist height.
    int head_start = static_cast<int>(mesh.positions.size()) + 1;
    add_ellipsoid(mesh, "head", "skin", frame_at({0, 1.655, 0}), {0.083, 0.11, 0.098}, 18, 28);
    add_ellipsoid(mesh, "head", "skin", frame_at({0, 1.6, 0.025}), {0.066, 0.065, 0.07}, 14, 24);
    add_ellipsoid(mesh, "head", "skin", frame_along({0, 1.63, 0.095}, {0, 0.3, 1}, {1, 0, 0}), {0.014, 0.03, 0.02}, 8,
                  12);
    for (double sx : {-1.0, 1.0}) {
        add_ellipsoid(mesh, "head", "skin", frame_at({sx * 0.083, 1.645, 0}), {0.014, 0.03, 0.02}, 8, 12);
        add_ellipsoid(mesh, "eyes", "eye", frame_at({sx * 0.032, 1.667, 0.083}), {0.012, 0.009, 0.008}, 8, 12);
    }
    // Set higher and further back than the skull and slightly larger: it covers the crown and the
    // back, while at eye level the face still stands out in front.
    add_ellipsoid(mesh, "hair", "hair", frame_along({0, 1.685, -0.012}, {0, 1, -0.25}, {1, 0, 0}), {0.089, 0.095, 0.1},
                  18, 28);
    // Turns every vertex from head_start to the end of the mesh, so it must run before the neck is
    // added. The skull's centre, 0.095 above the pivot, ends near y = 1.661, z = 0.016.
    turn_vertices(mesh, head_start, {0, 1.56, 0}, {1, 0, 0}, 9, 1.08);

    // Both ends are buried, the lower in the torso and the upper in the head, so no gap shows
    // after the head is tilted.
    add_limb(mesh, "neck", "skin", {{0, 1.44, -0.01}, {0, 1.52, 0.0}, {0, 1.6, 0.0}}, {0.055, 0.05, 0.05}, 8);

    // Torso in the shirt, pelvis in the trousers.
    add_body(mesh, "torso", "shirt",
             {{0.93, 0.05, 0.04, 0.0},
              {0.95, 0.15, 0.1, 0.0},
              {1.02, 0.155, 0.1, 0.0},
              {1.12, 0.15, 0.095, 0.005},
              {1.24, 0.17, 0.11, 0.012},
              {1.34, 0.185, 0.115, 0.01},
              {1.42, 0.19, 0.1, 0.0},
              {1.47, 0.15, 0.08, -0.01},
              {1.5, 0.06, 0.05, -0.01}},
             0, 2.6);
    // Overlaps the torso between y = 0.93 and 1.0, and is slightly wider there, so the waist has
    // no gap.
    add_body(mesh, "pelvis", "trousers",
             {{0.76, 0.05, 0.04, 0.0},
              {0.8, 0.14, 0.09, 0.0},
              {0.88, 0.165, 0.1, 0.0},
              {0.97, 0.158, 0.102, 0.0},
              {1.0, 0.1, 0.07, 0.0}},
             0, 2.6);

    // Arms hang at ease: a little out from the body, elbows slightly bent.
    for (double sx : {-1.0, 1.0}) {
        // The figure faces +z at this stage, so its own right side is at negative x.
        const char* side = sx < 0 ? "right" : "left";
        std::string arm = std::string(side) + "_arm", hand = std::string(side) + "_hand";
        Vec3 shoulder{sx * 0.185, 1.41, -0.01}, elbow{sx * 0.235, 1.12, -0.04}, wrist{sx * 0.255, 0.87, 0.04};
        // The extra first point lies inside the torso, so the sleeve grows out of the shirt.
        add_limb(mesh, arm.c_str(), "shirt", {shoulder + Vec3{-sx * 0.045, -0.005, 0}, shoulder, elbow, wrist},
                 {0.05, 0.055, 0.043, 0.037}, 22);
        // The hand follows the forearm's direction, so moving the elbow or wrist carries the palm
        // and thumb along.
        Vec3 down = normalized(wrist - elbow);
        Vec3 palm = wrist + down * 0.085;
        add_ellipsoid(mesh, hand.c_str(), "skin", frame_along(palm, down, {1, 0, 0}), {0.022, 0.075, 0.045}, 12, 16);
        add_ellipsoid(mesh, hand.c_str(), "skin",
                      frame_along(wrist + down * 0.06 + Vec3{0, 0, 0.04}, down + Vec3{0, 0, 0.8}, {1, 0, 0}),
                      {0.014, 0.04, 0.014}, 8, 10);
        // Bridges the end of the sleeve and the palm, which begins 0.01 beyond the wrist.
        add_limb(mesh, hand.c_str(), "skin", {wrist - down * 0.03, wrist + down * 0.03}, {0.034, 0.03}, 4);
    }

    // Legs: the weight on the right leg, the left knee eased forward.
    for (double sx : {-1.0, 1.0}) {
        const char* side = sx < 0 ? "right" : "left";
        std::string leg = std::string(side) + "_leg", shoe = std::string(side) + "_shoe";
        double ease = sx > 0 ? 1.0 : 0.0;
        Vec3 hip{sx * 0.09, 0.9, 0}, knee{sx * 0.1, 0.5, 0.015 + 0.03 * ease}, ankle{sx * 0.105, 0.1, -0.02};
        add_limb(mesh, leg.c_str(), "trousers", {hip + Vec3{0, 0.06, 0}, hip, knee, ankle}, {0.07, 0.085, 0.06, 0.052},
                 24);
        // A short piece of skin from y = 0.12 to 0.05, joining the trouser leg, which ends at 0.1,
        // to the shoe.
        add_limb(mesh, (std::string(side) + "_ankle").c_str(), "skin",
                 {ankle + Vec3{0, 0.02, 0}, ankle + Vec3{0, -0.05, 0}}, {0.038, 0.036}, 4);
        double toe = sx * 0.12;
        std::vector<Vec3> path;
        std::vector<std::vector<Vec2>> sections;
        for (int i = 0; i <= 10; ++i) {
            double t = i / 10.0;
            double z = -0.06 + 0.26 * t;
            // The instep is a hump over the first part of the shoe: h is about 0.066 at t = 0.3.
            // The min stops the sine at pi from t = 0.625 on, where it would otherwise go
            // negative, leaving 0.045.
            double h = 0.045 + 0.03 * std::sin(pi * std::min(1.0, t * 1.6)) * (1 - t);
            // Squeezing t into 0.03 to 0.97 keeps the sine positive under the root and the ends
            // from shrinking to nothing: about 0.018 at the heel, 0.049 midway.
            double w = 0.045 * std::sqrt(std::sin(pi * (0.03 + 0.94 * t))) + 0.004;
            // Raising the centre by half the height keeps the sole near y = 0.002 as h changes.
            // The toe drifts outward by 0.12 * 0.15 = 0.018.
            path.push_back({sx * 0.108 + toe * t * 0.15, h * 0.5 + 0.002, z});
            sections.push_back(superellipse_section(20, w, h * 0.5, 2.4));
        }
        add_loft(mesh, shoe.c_str(), "shoe", path, sections, {0, 1, 0}, End::tip, End::tip);
    }

    // Comes last, since all the parts above are placed for a body facing +z.
    rotate_mesh(mesh, {0, 1, 0}, -28);
    return mesh;
}
