// Sweeps, lathes, lofts, ellipsoids, capsules, tubes and extrusions.
#include "tools/make_models/shapes.h"

#include <algorithm>
#include <cmath>

// Turns simple descriptions of solids into numbered vertices and faces of a Mesh. Most shapes
// become a Sweep, a row of rings with equally many points, and end in add_sweep, which joins
// neighbouring rings with quads, settles which way they face and has close_end shut the ends.
// Lathes, ellipsoids and fins make their rings directly; tubes and blades go through loft_sweep,
// which places flat sections along a path, and capsules are lathes. Frames carry local coordinates
// into the model. The spline, section and truncated icosahedron functions only compute points and
// leave the mesh alone.
Frame frame_at(Vec3 origin) { return Frame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

// Builds right-handed axes with y along the given direction, which must not be zero, and x as
// close to hint_x as a right angle allows. A hint parallel to y leaves nothing to use, so another
// axis steps in: y = (1, 0, 0) with the same hint gives x = (0, 0, 1) and z = (0, 1, 0).
Frame frame_along(Vec3 origin, Vec3 y, Vec3 hint_x)
{
    Vec3 ay = normalized(y);
    Vec3 ax = hint_x - ay * dot(hint_x, ay);
    if (length(ax) < 1e-9)
        ax = std::fabs(ay.x) < 0.9 ? Vec3{1, 0, 0} - ay * ay.x : Vec3{0, 0, 1} - ay * ay.z;
    ax = normalized(ax);
    return Frame{origin, ax, ay, cross(ax, ay)};
}

Vec3 in_frame(const Frame& f, Vec3 l) { return f.origin + f.x * l.x + f.y * l.y + f.z * l.z; }

// Mean of the ring's points; the ring must not be empty.
static Vec3 centroid(const std::vector<Vec3>& ring)
{
    Vec3 c{0, 0, 0};
    for (const Vec3& p : ring)
        c = c + p;
    return c * (1.0 / ring.size());
}

// Sum of the cross products around the polygon: it points along the normal by the right-hand rule
// and is twice the area long, so a unit square gives length 2. It needs no flat polygon, and
// larger faces weigh more when results are summed.
static Vec3 polygon_normal(const std::vector<Vec3>& p)
{
    Vec3 n{0, 0, 0};
    for (size_t k = 0; k < p.size(); ++k)
        n = n + cross(p[k], p[(k + 1) % p.size()]);
    return n;
}

static void add_face(Mesh& mesh, const char* group, const char* material, std::vector<Corner> corners, bool normals)
{
    group_named(mesh, group, material).faces.push_back(Face{std::move(corners), normals});
}

// Closes a ring: to a tip point, or with a flat cap of its own vertices.
// `flip` false: the fan runs j -> j+1 around the ring, which matches the quads
// next to it; true: the other way.
static void close_end(Mesh& mesh, const char* group, const char* material, const Sweep& s,
                      const std::vector<Vec3>& ring, const std::vector<int>& ring_ids, bool flip, End kind,
                      bool point_given, Vec3 point)
{
    size_t n = ring.size();
    // An open ring has no edge from its last point back to its first, so it gets one triangle
    // fewer.
    size_t fans = s.closed ? n : n - 1;
    Vec3 c = centroid(ring);
    if (kind == End::tip) {
        Vec3 tip = point_given ? point : c;
        int tid = add_vertex(mesh, tip);
        int tt = s.textured ? add_texcoord(mesh, {0.5, 0.5}) : 0;
        // The end gets texture coordinates of its own, on a circle around (0.5, 0.5); the ring's
        // side coordinates lie on a straight line and would squash the fan.
        std::vector<int> rt(n, 0);
        if (s.textured)
            for (size_t j = 0; j < n; ++j)
                rt[j] = add_texcoord(mesh,
                                     {0.5 + 0.5 * std::cos(2 * pi * j / n), 0.5 + 0.5 * std::sin(2 * pi * j / n)});
        for (size_t j = 0; j < fans; ++j) {
            size_t a = flip ? (j + 1) % n : j, b = flip ? j : (j + 1) % n;
            // The fan reuses the ring's vertices, so side and tip share them and no edge stands
            // out, unlike the cap below.
            add_face(mesh, group, material, {{tid, tt}, {ring_ids[a], rt[a]}, {ring_ids[b], rt[b]}}, s.normals);
        }
    } else {
        // Own vertices, so the rim stays a sharp edge.
        std::vector<int> ids;
        for (const Vec3& p : ring)
            ids.push_back(add_vertex(mesh, p));
        int cid = add_vertex(mesh, c);
        for (size_t j = 0; j < fans; ++j) {
            size_t a = flip ? (j + 1) % n : j, b = flip ? j : (j + 1) % n;
            add_face(mesh, group, material, {{cid, 0}, {ids[a], 0}, {ids[b], 0}}, s.normals);
        }
    }
}

// Expects at least one ring, and the same number of points in each. Ring i and ring i + 1 are
// joined point by point, so the rings also have to start at matching places.
void add_sweep(Mesh& mesh, const char* group, const char* material, const Sweep& s)
{
    size_t m = s.rings.size(), n = s.rings[0].size();
    // Orientation: quads face away from their ring's centre.
    size_t strips = s.closed ? n : n - 1;
    // Each quad votes with its area-weighted normal against the direction from the ring's centre
    // to the quad. The sign of the sum decides for the whole sweep, so a few quads facing the
    // other way do no harm.
    double outward = 0;
    for (size_t i = 0; i + 1 < m; ++i) {
        Vec3 c = centroid(s.rings[i]);
        for (size_t j = 0; j < strips; ++j) {
            const Vec3 &p00 = s.rings[i][j], &p10 = s.rings[i + 1][j], &p11 = s.rings[i + 1][(j + 1) % n],
                       &p01 = s.rings[i][(j + 1) % n];
            Vec3 nq = polygon_normal({p00, p10, p11, p01});
            outward += dot(nq, (p00 + p10 + p11 + p01) * 0.25 - c);
        }
    }
    // A nonzero orient overrules the vote; add_lathe sets it where the centre of a ring says
    // little about the outside.
    bool flip = s.orient ? s.orient < 0 : outward < 0;
    std::vector<std::vector<int>> ids(m);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j)
            ids[i].push_back(add_vertex(mesh, s.rings[i][j]));
    std::vector<std::vector<int>> tex(m);
    // A closed ring gets one more column of texture coordinates than it has points. The last quad
    // then ends at 1 instead of running back to 0; with 4 points the columns are 0, 0.25, 0.5,
    // 0.75 and 1.
    if (s.textured)
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j <= strips; ++j)
                tex[i].push_back(add_texcoord(mesh, {double(j) / strips, m > 1 ? double(i) / (m - 1) : 0.0}));
    for (size_t i = 0; i + 1 < m; ++i)
        for (size_t j = 0; j < strips; ++j) {
            // The vertex index wraps around the ring while the texture column goes on to j + 1,
            // hence the separate arguments of corner().
            size_t j1 = (j + 1) % n;
            auto corner = [&](size_t ri, size_t cj, size_t tj) {
                return Corner{ids[ri][cj], s.textured ? tex[ri][tj] : 0};
            };
            std::vector<Corner> q = {corner(i, j, j), corner(i + 1, j, j), corner(i + 1, j1, j + 1),
                                     corner(i, j1, j + 1)};
            // Reverses the winding but keeps the first corner.
            if (flip)
                q = {q[0], q[3], q[2], q[1]};
            // A result of 0 or more selects an entry in both other_groups and other_materials, so
            // these need equal length. The end pieces always take the main group and material.
            int other = s.pick ? s.pick(i, j) : -1;
            if (other >= 0)
                add_face(mesh, s.other_groups[other].c_str(), s.other_materials[other].c_str(), q, s.normals);
            else
                add_face(mesh, group, material, q, s.normals);
        }
    // The quads run the first ring from j + 1 to j and the last from j to
    // j + 1; each end fan runs its ring the other way.
    if (s.start != End::open)
        close_end(mesh, group, material, s, s.rings[0], ids[0], flip, s.start, s.start_point_given, s.start_point);
    if (s.end != End::open)
        close_end(mesh, group, material, s, s.rings[m - 1], ids[m - 1], !flip, s.end, s.end_point_given, s.end_point);
}

void add_lathe(Mesh& mesh, const char* group, const char* material, const Frame& f, const std::vector<Vec2>& profile,
               int segments)
{
    Sweep s;
    size_t first = 0, last = profile.size();
    // A profile point on the axis becomes a single tip. A ring of radius 0 would put all its
    // vertices in one place and yield triangles without area.
    if (profile.front().u <= 1e-9) {
        s.start = End::tip;
        s.start_point_given = true;
        s.start_point = in_frame(f, {0, profile.front().v, 0});
        first = 1;
    } else
        s.start = End::cap;
    if (profile.back().u <= 1e-9) {
        s.end = End::tip;
        s.end_point_given = true;
        s.end_point = in_frame(f, {0, profile.back().v, 0});
        last -= 1;
    } else
        s.end = End::cap;
    for (size_t i = first; i < last; ++i) {
        std::vector<Vec3> ring;
        for (int j = 0; j < segments; ++j) {
            double a = 2 * pi * j / segments;
            // The minus sign makes the ring run counter-clockwise when seen from the tip of the
            // frame's y axis.
            ring.push_back(in_frame(f, {profile[i].u * std::cos(a), profile[i].v, -profile[i].u * std::sin(a)}));
        }
        s.rings.push_back(ring);
    }
    // The outside lies to the right of the profile walked from first to last
    // point (radius to the right, height up): check one quad of the longest step.
    size_t best = 0;
    double best_len = -1;
    for (size_t i = first; i + 1 < last; ++i) {
        double l = std::hypot(profile[i + 1].u - profile[i].u, profile[i + 1].v - profile[i].v);
        if (l > best_len) {
            best_len = l;
            // Counts rings, not profile points: the two differ by one when the profile starts with
            // a tip.
            best = i - first;
        }
    }
    if (s.rings.size() > 1) {
        const Vec3 &p00 = s.rings[best][0], &p10 = s.rings[best + 1][0], &p11 = s.rings[best + 1][1],
                   &p01 = s.rings[best][1];
        Vec3 nq = polygon_normal({p00, p10, p11, p01});
        const Vec2 &a = profile[best + first], &b = profile[best + first + 1];
        // The profile step turned a quarter to the right, in the plane of the first ring point. A
        // step straight up, such as (0.32, -0.07) to (0.32, 0.07), gives a vector along +x, away
        // from the axis.
        Vec3 right = f.x * (b.v - a.v) + f.y * (-(b.u - a.u));
        s.orient = dot(nq, right) >= 0 ? 1 : -1;
    }
    add_sweep(mesh, group, material, s);
}

void add_loft(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path,
              const std::vector<std::vector<Vec2>>& sections, Vec3 up, End start, End end)
{
    add_sweep(mesh, group, material, loft_sweep(path, sections, up, start, end));
}

// Sets each section at right angles to the path, with u along b and v along nrm. There must be a
// section for each path point, and `up` must not be parallel to the start of the path, or the
// first normal vanishes and the ring shrinks to a point.
Sweep loft_sweep(const std::vector<Vec3>& path, const std::vector<std::vector<Vec2>>& sections, Vec3 up, End start,
                 End end)
{
    Sweep s;
    s.start = start;
    s.end = end;
    size_t m = path.size();
    Vec3 prev_n = up;
    for (size_t i = 0; i < m; ++i) {
        // Direction from the previous to the next path point; at the two ends the point itself
        // stands in for the missing neighbour.
        Vec3 t = normalized(path[std::min(i + 1, m - 1)] - path[i > 0 ? i - 1 : 0]);
        // Carrying the last normal forward, instead of starting from `up` each time, keeps the
        // sections from twisting suddenly where the path bends.
        Vec3 nrm = normalized(prev_n - t * dot(prev_n, t));
        prev_n = nrm;
        Vec3 b = cross(t, nrm);
        std::vector<Vec3> ring;
        for (const Vec2& p : sections[i])
            ring.push_back(path[i] + b * p.u + nrm * p.v);
        s.rings.push_back(ring);
    }
    // Tips stand half a path step beyond the centres of the end sections.
    if (m > 1) {
        s.start_point_given = s.end_point_given = true;
        s.start_point = centroid(s.rings[0]) + (path[0] - path[1]) * 0.5;
        s.end_point = centroid(s.rings[m - 1]) + (path[m - 1] - path[m - 2]) * 0.5;
    }
    return s;
}

std::vector<Vec2> ellipse_section(int n, double w, double h) { return superellipse_section(n, w, h, 2.0); }

// Points of |x/w|^e + |y/h|^e = 1, counter-clockwise from +x. An e of 2 is an ellipse and larger
// values approach a rectangle: with e = 3.2 the point at 45 degrees lies at 0.805 of w and h
// instead of 0.707. The power is taken of the absolute value and the sign put back, because a
// negative base would give NaN.
std::vector<Vec2> superellipse_section(int n, double w, double h, double e)
{
    std::vector<Vec2> p;
    for (int j = 0; j < n; ++j) {
        double a = 2 * pi * j / n, c = std::cos(a), s = std::sin(a);
        double x = std::copysign(std::pow(std::fabs(c), 2.0 / e), c);
        double y = std::copysign(std::pow(std::fabs(s), 2.0 / e), s);
        p.push_back({w * x, h * y});
    }
    return p;
}

std::vector<Vec2> airfoil_section(int n, double chord, double thickness)
{
    // Leading edge at x = +chord/2, trailing edge at -chord/2; rounded nose,
    // thin tail (never zero, so no triangle collapses).
    std::vector<Vec2> p;
    for (int j = 0; j < n; ++j) {
        double a = 2 * pi * j / n;
        double x = std::cos(a);
        double t = 0.5 * (1 + x);  // 1 at the nose
        // Half the thickness before the sine factor: the full share at the nose, 12% at the tail.
        // With chord 1 and thickness 0.1, the point at x = 0 lies 0.040 off the middle line.
        double half = thickness * (0.12 + 0.88 * std::sqrt(std::max(t, 0.0)) * (1.2 - 0.2 * t)) * 0.5;
        p.push_back({chord * 0.5 * x, half * std::sin(a)});
    }
    return p;
}

void add_ellipsoid(Mesh& mesh, const char* group, const char* material, const Frame& f, Vec3 r, int rings, int segments)
{
    Sweep s;
    s.start = s.end = End::tip;
    s.start_point_given = s.end_point_given = true;
    s.start_point = in_frame(f, {0, -r.y, 0});
    s.end_point = in_frame(f, {0, r.y, 0});
    // The poles are tips, so only the circles between them become rings: rings = 8 makes seven,
    // with the equator at i = 4. At least 2 is needed, as add_sweep reads the first ring.
    for (int i = 1; i < rings; ++i) {
        double phi = pi * i / rings - pi / 2;
        std::vector<Vec3> ring;
        for (int j = 0; j < segments; ++j) {
            double a = 2 * pi * j / segments;
            ring.push_back(in_frame(
                f, {r.x * std::cos(phi) * std::cos(a), r.y * std::sin(phi), -r.z * std::cos(phi) * std::sin(a)}));
        }
        s.rings.push_back(ring);
    }
    add_sweep(mesh, group, material, s);
}

void add_capsule(Mesh& mesh, const char* group, const char* material, Vec3 a, Vec3 b, double radius, int segments)
{
    // Heights in the profile count from a along the axis to b, so the two points must differ to
    // give the axis a direction.
    Frame f = frame_along(a, b - a, {1, 0, 0});
    double len = length(b - a);
    std::vector<Vec2> profile;
    int q = std::max(2, segments / 4);
    for (int i = 0; i <= q; ++i) {
        double t = pi / 2 * i / q;
        profile.push_back({radius * std::sin(t), -radius * std::cos(t)});
    }
    // The second half circle starts at height len; the straight wall is the step between the two
    // halves. Its last radius is not exactly 0 after rounding, but lies below the limit at which
    // add_lathe makes a tip.
    for (int i = 0; i <= q; ++i) {
        double t = pi / 2 * i / q;
        profile.push_back({radius * std::cos(t), len + radius * std::sin(t)});
    }
    add_lathe(mesh, group, material, f, profile, segments);
}

void add_tube(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path,
              const std::vector<double>& radii, int segments, End start, End end)
{
    std::vector<std::vector<Vec2>> sections;
    for (double r : radii)
        sections.push_back(ellipse_section(segments, r, r));
    Vec3 t = path[1] - path[0];
    // loft_sweep needs an `up` that is not parallel to the path, so a tube starting within about
    // 26 degrees of the vertical uses the x axis. The path needs two points or more, with a radius
    // for each.
    Vec3 up = std::fabs(normalized(t).y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    add_loft(mesh, group, material, path, sections, up, start, end);
}

void add_extrusion(Mesh& mesh, const char* group, const char* material, const Frame& f,
                   const std::vector<Vec2>& outline, double thickness)
{
    size_t n = outline.size();
    std::vector<Vec3> lower, upper;
    for (const Vec2& p : outline) {
        lower.push_back(in_frame(f, {p.u, -thickness / 2, p.v}));
        upper.push_back(in_frame(f, {p.u, thickness / 2, p.v}));
    }
    Sweep s;
    s.rings = {lower, upper};
    // The sweep makes only the side walls. The caps below get vertices of their own, which keeps
    // the rims sharp.
    s.start = s.end = End::open;
    s.textured = false;
    add_sweep(mesh, group, material, s);
    // Caps as convex polygons of at most six corners: (0, k .. k+4).
    for (int side = 0; side < 2; ++side) {
        const std::vector<Vec3>& ring = side ? upper : lower;
        std::vector<int> ids;
        for (const Vec3& p : ring)
            ids.push_back(add_vertex(mesh, p));
        Vec3 want = side ? f.y : f.y * -1.0;
        // Compares the actual winding with the wanted side, so the outline may be given in either
        // direction.
        bool flip = dot(polygon_normal(ring), want) < 0;
        // Neighbouring pieces share the line from corner 0 to corner k. An outline of 10 points
        // gives 0, 1..5 and 0, 5..9.
        for (size_t k = 1; k + 1 < n; k += 4) {
            std::vector<Corner> poly = {{ids[0], 0}};
            for (size_t j = k; j <= std::min(k + 4, n - 1); ++j)
                poly.push_back({ids[j], 0});
            if (flip)
                poly = std::vector<Corner>(poly.rbegin(), poly.rend());
            add_face(mesh, group, material, poly, true);
        }
    }
}

// Catmull-Rom curve through all control points, sampled evenly per span and not by length. It
// needs at least two control points and two samples.
std::vector<Vec3> spline(const std::vector<Vec3>& c, int samples)
{
    std::vector<Vec3> out;
    size_t segs = c.size() - 1;
    for (int i = 0; i < samples; ++i) {
        double u = double(i) / (samples - 1) * segs;
        // The last sample falls exactly on the end; limiting k turns it into t = 1 of the last
        // span. With 5 points and 40 samples, i = 39 gives u = 4, so k = 3 and t = 1.
        size_t k = std::min(static_cast<size_t>(u), segs - 1);
        double t = u - k;
        // At the ends the outer neighbour is missing, so the end point is used twice.
        Vec3 p0 = c[k > 0 ? k - 1 : 0], p1 = c[k], p2 = c[k + 1], p3 = c[std::min(k + 2, segs)];
        double t2 = t * t, t3 = t2 * t;
        out.push_back(
            0.5 * ((2 * p1) + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3));
    }
    return out;
}

void add_fin(Mesh& mesh, const char* group, const char* material, Vec3 root, Vec3 span, Vec3 chord_axis,
             const std::vector<FinStation>& stations)
{
    // Removes the part of the chord axis that runs along the span, so the profiles stand square to
    // it; the two must not be parallel.
    Vec3 c = normalized(chord_axis - normalized(span) * dot(chord_axis, normalized(span)));
    Vec3 th = normalized(cross(span, c));
    Sweep s;
    s.start = End::cap;
    s.end = End::cap;
    for (const FinStation& st : stations) {
        // A positive sweep shifts the station backward, away from the nose side of the profile.
        Vec3 mid = root + span * st.t - c * st.sweep;
        std::vector<Vec3> ring;
        for (const Vec2& p : airfoil_section(20, st.chord, st.thickness))
            ring.push_back(mid + c * p.u + th * p.v);
        s.rings.push_back(ring);
    }
    add_sweep(mesh, group, material, s);
}

// A thin blade (leaf or petal) along a path: its width follows a bulge that
// is widest at `widest` (0..1), its section slightly cupped.
void add_blade(Mesh& mesh, const char* group, const char* material, const std::vector<Vec3>& path, Vec3 up,
               double width, double thickness, double widest, double cup)
{
    std::vector<std::vector<Vec2>> sections;
    size_t m = path.size();
    for (size_t i = 0; i < m; ++i) {
        double t = (i + 0.5) / m;
        // Rises as a quarter sine to 1 at `widest`, then falls as a quarter cosine. As t stays
        // strictly between 0 and 1, a `widest` of 0 or 1 uses just one branch and divides by
        // nothing that is zero.
        double shape = t < widest ? std::sin(pi / 2 * t / widest) : std::cos(pi / 2 * (t - widest) / (1 - widest));
        // The 6% floor keeps the end sections from collapsing. With width 0.04, a shape of 0.25
        // gives w = 0.0212.
        double w = width * (0.06 + 0.94 * std::sqrt(std::fmax(shape, 0.0)));
        std::vector<Vec2> sec;
        const int n = 12;
        for (int j = 0; j < n; ++j) {
            double a = 2 * pi * j / n;
            double x = std::cos(a);
            // The thickness thins out toward the far end, and the x * x term lifts both edges
            // toward `up` by cup * w while the middle stays put.
            sec.push_back({w * x, thickness * (0.3 + 0.7 * (1 - t)) * std::sin(a) + cup * w * x * x});
        }
        sections.push_back(sec);
    }
    add_loft(mesh, group, material, path, sections, up, End::tip, End::tip);
}

// Corners of a flat convex face sorted counter-clockwise seen from outside
// (the face does not contain the origin).
static std::vector<Vec3> sorted_around(std::vector<Vec3> p)
{
    Vec3 c = centroid(p);
    // With the origin outside the face, the direction to its centre serves as the outward normal
    // for these symmetric faces.
    Vec3 n = normalized(c);
    // The axes are fixed before sorting, since the sort moves p[0].
    Vec3 ax = normalized(p[0] - c), ay = cross(n, ax);
    std::sort(p.begin(), p.end(), [&](Vec3 a, Vec3 b) {
        return std::atan2(dot(a - c, ay), dot(a - c, ax)) < std::atan2(dot(b - c, ay), dot(b - c, ax));
    });
    return p;
}

// Replaces the contents of both lists with 12 pentagons and 20 hexagons. All edges are 2/3 long,
// and the result is not scaled to a unit sphere.
void truncated_icosahedron(std::vector<std::vector<Vec3>>& pentagons, std::vector<std::vector<Vec3>>& hexagons)
{
    // Icosahedron: cyclic permutations of (0, +-1, +-phi), edges of length 2;
    // cutting every edge at its thirds leaves a pentagon at each vertex and
    // a hexagon on each face.
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec3> ico;
    for (double a : {-1.0, 1.0})
        for (double b : {-phi, phi}) {
            ico.push_back({0, a, b});
            ico.push_back({a, b, 0});
            ico.push_back({b, 0, a});
        }
    // Neighbouring vertices are 2 apart and all other pairs farther, so the length alone
    // identifies an edge.
    auto adjacent = [&](size_t i, size_t j) { return std::fabs(length(ico[i] - ico[j]) - 2.0) < 1e-9; };
    // The cut nearer to vertex i; swapping the arguments gives the other cut on the same edge.
    auto third = [&](size_t i, size_t j) { return lerp(ico[i], ico[j], 1.0 / 3); };
    pentagons.clear();
    hexagons.clear();
    for (size_t i = 0; i < ico.size(); ++i) {
        std::vector<Vec3> corners;
        for (size_t j = 0; j < ico.size(); ++j)
            if (j != i && adjacent(i, j))
                corners.push_back(third(i, j));
        pentagons.push_back(sorted_around(corners));
    }
    // Three mutually adjacent vertices form a face, and i < j < k meets each one once.
    for (size_t i = 0; i < ico.size(); ++i)
        for (size_t j = i + 1; j < ico.size(); ++j)
            for (size_t k = j + 1; k < ico.size(); ++k)
                if (adjacent(i, j) && adjacent(j, k) && adjacent(i, k))
                    hexagons.push_back(
                        sorted_around({third(i, j), third(j, i), third(j, k), third(k, j), third(k, i), third(i, k)}));
}
