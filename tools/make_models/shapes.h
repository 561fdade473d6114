// Geometry helpers of the sample-model generator. Each adds one closed (or
// capped) surface to a group of a mesh, wound counter-clockwise seen from
// outside, with texture coordinates and vertex normals.
#pragma once

#include "tools/make_models/mesh.h"

#include <functional>
#include <string>
#include <vector>

// A right-handed orthonormal frame; lathes turn about its y axis.
struct Frame {
    Vec3 origin, x, y, z;
};
Frame frame_at(Vec3 origin);                          // world axes at origin
Frame frame_along(Vec3 origin, Vec3 y, Vec3 hint_x);  // y along the given axis, x as close to hint_x as may be
Vec3 in_frame(const Frame& f, Vec3 local);            // local coordinates to world

enum class End { open, tip, cap };

// Rings of points around a path, joined by quads: every ring has the same
// count. A tip end closes the ring with a fan to one point (the ring's
// centre unless given), a cap end with a flat fan of its own vertices.
struct Sweep {
    std::vector<std::vector<Vec3>> rings;
    End start = End::cap, end = End::cap;
    bool start_point_given = false, end_point_given = false;
    Vec3 start_point{0, 0, 0}, end_point{0, 0, 0};
    bool textured = true, normals = true;
    int orient = 0;      // 0: quads face away from their ring's centre; 1: as built; -1: reversed
    bool closed = true;  // false: each ring is an open strip (no quad from last to first point)
    // Optional: the quad between rings i, i+1 and points j, j+1 goes to
    // other_groups[pick(i, j)] instead when pick gives 0 or more.
    std::function<int(size_t i, size_t j)> pick;
    std::vector<std::string> other_groups, other_materials;
};
void add_sweep(Mesh& mesh, const char* group, const char* material, const Sweep& sweep);

// A profile of (radius, height) pairs turned about the frame's y axis in
// `segments` steps; an end with radius 0 becomes a pointed pole. The
// outside lies to the right of the profile walked from first to last point.
void add_lathe(Mesh& mesh, const char* group, const char* material, const Frame& frame,
               const std::vector<Vec2>& profile, int segments);

// Cross-sections (x: across, y: up) placed along a path; `up` orients the
// first section, later ones follow by parallel transport. A tip end comes to
// a point half a path step beyond its end section.
void add_loft(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path,
              const std::vector<std::vector<Vec2>>& sections, Vec3 up, End start, End end);
Sweep loft_sweep(const std::vector<Vec3>& path, const std::vector<std::vector<Vec2>>& sections, Vec3 up, End start,
                 End end);  // the sweep add_loft adds, for callers that refine it

// Sections for lofts: an ellipse, a superellipse (exponent 2 is the
// ellipse, higher is squarer) and a lens-shaped airfoil, `n` points each.
std::vector<Vec2> ellipse_section(int n, double half_width, double half_height);
std::vector<Vec2> superellipse_section(int n, double half_width, double half_height, double exponent);
std::vector<Vec2> airfoil_section(int n, double chord, double thickness);

// Closed bodies.
void add_ellipsoid(Mesh& mesh, const char* group, const char* material, const Frame& frame, Vec3 radii, int rings,
                   int segments);
void add_capsule(Mesh& mesh, const char* group, const char* material, Vec3 a, Vec3 b, double radius, int segments);
void add_tube(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path,
              const std::vector<double>& radii, int segments, End start, End end);

// A convex polygon (frame x, z) extruded `thickness` along the frame's y,
// centred on the frame's origin; caps as polygons of up to six corners.
void add_extrusion(Mesh& mesh, const char* group, const char* material, const Frame& frame,
                   const std::vector<Vec2>& outline, double thickness);

// A fin or wing: airfoil sections from root (t = 0) to tip (t = 1) along
// `span`, chords along `chord_axis` (leading edge forward), each station
// shifted back by its sweep. Thickness is across span and chord.
struct FinStation {
    double t, chord, sweep, thickness;
};
void add_fin(Mesh& mesh, const char* group, const char* material, Vec3 root, Vec3 span, Vec3 chord_axis,
             const std::vector<FinStation>& stations);

// A thin blade (leaf or petal) along a path, pointed at both ends: widest
// at `widest` (0..1 along the path), thinning toward the tip; its edges bend
// toward `up` by `cup` times the width.
void add_blade(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path, Vec3 up,
               double width, double thickness, double widest, double cup);

// The truncated icosahedron of edge length 2/3 about the origin: its 12
// pentagons and 20 hexagons, corners counter-clockwise seen from outside.
void truncated_icosahedron(std::vector<std::vector<Vec3>>& pentagons, std::vector<std::vector<Vec3>>& hexagons);

// Evenly spaced points of a Catmull-Rom spline through the control points.
std::vector<Vec3> spline(const std::vector<Vec3>& control, int samples);
