// "Dolphins": three dolphins leaping one after another along an arc. Each
// has a beak, melon, dorsal fin, flippers and tail flukes, a dark back and
// a light belly.
#include "tools/make_models/models.h"
#include "tools/make_models/shapes.h"

#include <cmath>
#include <string>

namespace {

double smooth(double e0, double e1, double x)
{
    double t = std::fmin(1, std::fmax(0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

// Smooth interpolation in a table of (s, value) pairs, s ascending.
double eased(const std::vector<Vec2>& table, double s)
{
    if (s <= table.front().u)
        return table.front().v;
    for (size_t k = 1; k < table.size(); ++k)
        if (s <= table[k].u) {
            double t = (s - table[k - 1].u) / (table[k].u - table[k - 1].u);
            return table[k - 1].v + (table[k].v - table[k - 1].v) * t * t * (3 - 2 * t);
        }
    return table.back().v;
}

// Body half-height, half-width and the section centre's lift at s (0 at
// the tip of the beak, 1 at the flukes), for a body of length 1: a short
// beak low on the head, the melon rising behind it, the tail stock
// narrowing and flattened sideways.
void body_at(double s, double& h, double& w, double& lift)
{
    h = eased({{0.0, 0.017}, {0.06, 0.029}, {0.15, 0.08}, {0.38, 0.132}, {0.6, 0.112}, {0.93, 0.026}, {1.0, 0.015}},
              s);
    w = h * (0.95 - 0.55 * smooth(0.55, 0.95, s));
    lift = eased({{0.0, -0.03}, {0.06, -0.034}, {0.3, 0.0}}, s);
}

struct Pose {
    Vec3 centre;        // centre of the arc
    double radius;      // of the arc the spine follows
    double head, tail;  // angles (radians) of the beak tip and the tail end
    double z;
    double bank;  // degrees about the body's long axis
};

void add_dolphin(Mesh& mesh, int number, const Pose& pose)
{
    int first = static_cast<int>(mesh.positions.size()) + 1;
    std::string id = "dolphin" + std::to_string(number);
    const int stations = 44, around = 28;
    double length = pose.radius * std::fabs(pose.tail - pose.head);
    auto spine = [&](double s, Vec3& p, Vec3& t, Vec3& up) {
        double a = pose.head + (pose.tail - pose.head) * s;
        Vec3 out{std::cos(a), std::sin(a), 0};
        p = pose.centre + out * pose.radius + Vec3{0, 0, pose.z};
        Vec3 along{-std::sin(a), std::cos(a), 0};
        t = pose.tail > pose.head ? along * -1.0 : along;  // toward the head
        up = out;
    };
    Sweep back, belly;
    back.closed = belly.closed = false;
    back.start = back.end = belly.start = belly.end = End::tip;
    back.start_point_given = back.end_point_given = belly.start_point_given = belly.end_point_given = true;
    for (int i = 1; i < stations; ++i) {
        double s = double(i) / stations;
        Vec3 p, t, up;
        spine(s, p, t, up);
        Vec3 side = cross(t, up);
        double h, w, lift;
        body_at(s, h, w, lift);
        std::vector<Vec3> top, bottom;
        for (int j = 0; j <= around / 2; ++j) {
            double a = pi * j / (around / 2);
            double c = std::cos(a), sn = std::sin(a);
            top.push_back(p + up * (length * (lift + h * sn)) + side * (length * w * c));
            bottom.push_back(p + up * (length * (lift - h * sn * 0.95)) + side * (length * w * c));
        }
        back.rings.push_back(top);
        belly.rings.push_back(bottom);
    }
    Vec3 p, t, up;
    spine(0, p, t, up);
    back.start_point = belly.start_point = p + up * (length * -0.02);
    spine(1, p, t, up);
    back.end_point = belly.end_point = p;
    add_sweep(mesh, (id + "_back").c_str(), "back", back);
    add_sweep(mesh, (id + "_belly").c_str(), "belly", belly);

    std::string fins = id + "_fins";
    // Dorsal fin, swept back and curved.
    {
        spine(0.47, p, t, up);
        double h, w, lift;
        body_at(0.47, h, w, lift);
        Vec3 root = p + up * (length * (lift + h - 0.02));
        add_fin(mesh, fins.c_str(), "back", root, up * (length * 0.16), t,
                {{0.0, length * 0.2, 0.0, length * 0.025},
                 {0.4, length * 0.14, length * 0.05, length * 0.018},
                 {0.75, length * 0.08, length * 0.1, length * 0.012},
                 {1.0, length * 0.025, length * 0.14, length * 0.006}});
    }
    // Flippers, down and back from the chest.
    spine(0.27, p, t, up);
    double h, w, lift;
    body_at(0.27, h, w, lift);
    Vec3 side = cross(t, up);
    for (double sx : {-1.0, 1.0}) {
        Vec3 root = p + up * (length * (lift - 0.45 * h)) + side * (sx * length * w * 0.75);
        Vec3 span = (side * sx * 0.8 - up * 0.6 - t * 0.35) * (length * 0.17);
        add_fin(mesh, fins.c_str(), "back", root, span, t,
                {{0.0, length * 0.08, 0.0, length * 0.018},
                 {0.6, length * 0.05, length * 0.03, length * 0.012},
                 {1.0, length * 0.015, length * 0.06, length * 0.006}});
    }
    // Flukes, spread sideways at the tail.
    spine(0.965, p, t, up);
    side = cross(t, up);
    for (double sx : {-1.0, 1.0})
        add_fin(mesh, fins.c_str(), "back", p, side * (sx * length * 0.19) - t * (length * 0.05), t,
                {{0.0, length * 0.1, 0.0, length * 0.02},
                 {0.5, length * 0.09, length * 0.05, length * 0.013},
                 {1.0, length * 0.03, length * 0.11, length * 0.005}});
    // Eyes.
    spine(0.13, p, t, up);
    body_at(0.13, h, w, lift);
    side = cross(t, up);
    for (double sx : {-1.0, 1.0})
        add_ellipsoid(mesh, (id + "_eyes").c_str(), "eye",
                      frame_along(p + up * (length * (lift + 0.2 * h)) + side * (sx * length * w * 0.96), t, up),
                      {length * 0.009, length * 0.01, length * 0.009}, 6, 10);

    // Banked toward the viewer, so the back, the fin and the flukes show.
    Vec3 head, tail, mid;
    spine(0, head, t, up);
    spine(1, tail, t, up);
    spine(0.5, mid, t, up);
    turn_vertices(mesh, first, mid, head - tail, pose.bank, 1.0);
}

}  // namespace

Mesh make_dolphins()
{
    Mesh mesh;
    mesh.title = "Dolphins: three dolphins leaping along an arc";
    mesh.notes = {"Each dolphin: back and belly halves of one lofted body, fins, flukes, eyes."};
    add_material(mesh, "back", {0.2, 0.25, 0.33}, 1.0, 0.5, 300);
    add_material(mesh, "belly", {0.8, 0.82, 0.85}, 0.9, 0.5, 250);
    add_material(mesh, "eye", {0.03, 0.03, 0.04}, 1.0, 0.8, 500);
    // Moving from left to right over the top of the arc.
    add_dolphin(mesh, 1, {{0, 0, 0}, 2.0, 1.95, 2.85, -0.25, 28});
    add_dolphin(mesh, 2, {{0, 0, 0}, 2.45, 1.25, 2.1, 0.3, 22});
    add_dolphin(mesh, 3, {{0, 0, 0}, 2.0, 0.5, 1.4, -0.35, 28});
    rotate_mesh(mesh, {0, 1, 0}, 8);
    rotate_mesh(mesh, {1, 0, 0}, 15);
    return mesh;
}
