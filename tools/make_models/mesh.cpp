// Mesh arithmetic and the OBJ/MTL writer. Numbers are written in fixed
// formats so the output is the same bytes on every machine.
#include "tools/make_models/mesh.h"

#include <cmath>
#include <cstdio>
#include <map>

// Provides the vector arithmetic for building models, the functions that add to a Mesh and move
// its vertices, and the writer that turns it into an OBJ file with its MTL library. Faces refer to
// positions and texture coordinates by numbers counted from 1, so moving vertices leaves the faces
// as they are. Normals are not kept in step with the moves: the writer computes them from the
// final positions. It works on a rounded copy and checks the whole mesh before it opens a file,
// then writes the materials and after them the geometry.
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 operator*(double s, Vec3 a) { return a * s; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of dividing by zero, so the result is not certain to
// have length 1.
Vec3 normalized(Vec3 a)
{
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : a;
}
Vec3 lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

// Rodrigues' rotation formula, counterclockwise when the axis points at the viewer: (0, 1, 0)
// turned 90 degrees about x becomes (0, 0, 1). The axis may have any length but zero, which would
// leave just p * cos.
Vec3 rotate_about(Vec3 p, Vec3 axis, double degrees)
{
    Vec3 k = normalized(axis);
    double a = degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return p * c + cross(k, p) * s + k * (dot(k, p) * (1 - c));
}

// The size after the push is the new vertex's number counted from 1, as OBJ faces need it.
int add_vertex(Mesh& mesh, Vec3 p)
{
    mesh.positions.push_back(p);
    return static_cast<int>(mesh.positions.size());
}

// Counts from 1 as well, which leaves 0 free to mean a corner without a texture coordinate.
int add_texcoord(Mesh& mesh, Vec2 t)
{
    mesh.texcoords.push_back(t);
    return static_cast<int>(mesh.texcoords.size());
}

// Finds the group by name alone: if it exists, it keeps its first material and the one passed in
// is ignored. The reference may dangle once another group is added, because the vector can move
// its elements.
Group& group_named(Mesh& mesh, const std::string& name, const std::string& material)
{
    for (Group& g : mesh.groups)
        if (g.name == name)
            return g;
    mesh.groups.push_back(Group{name, material, {}});
    return mesh.groups.back();
}

void add_material(Mesh& mesh, const std::string& name, Vec3 diffuse, double ambient_share, double specular,
                  double exponent)
{
    // Ambient is a share of the diffuse colour, so 0.95 with a share of 0.8 gives 0.76; the
    // highlight is a neutral grey.
    mesh.materials.push_back(
        Material{name, diffuse * ambient_share, diffuse, Vec3{specular, specular, specular}, exponent});
}

// m holds the matrix row by row, and the offset is added after it. Corner order is untouched, so a
// mirroring matrix also reverses which way the faces point.
void transform_mesh(Mesh& mesh, const double m[9], Vec3 offset)
{
    for (Vec3& p : mesh.positions)
        p = Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                 m[6] * p.x + m[7] * p.y + m[8] * p.z} +
            offset;
}

// Turns about an axis through the origin, not through the mesh's middle, so the result depends on
// whether centre_mesh ran before.
void rotate_mesh(Mesh& mesh, Vec3 axis, double degrees)
{
    for (Vec3& p : mesh.positions)
        p = rotate_about(p, axis, degrees);
}

static void bounds(const Mesh& mesh, Vec3& lo, Vec3& hi)
{
    // Starts from a real vertex, so a mesh lying away from the origin doesn't get the origin in
    // its box. An empty mesh gives a box of zero size.
    lo = hi = mesh.positions.empty() ? Vec3{0, 0, 0} : mesh.positions[0];
    for (const Vec3& p : mesh.positions) {
        lo = Vec3{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = Vec3{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
}

// Centres the bounding box, not the mean of the vertices, so densely meshed parts don't pull the
// model aside. Turning the mesh changes its box, so this belongs after the rotations.
void centre_mesh(Mesh& mesh)
{
    Vec3 lo, hi;
    bounds(mesh, lo, hi);
    Vec3 c = (lo + hi) * 0.5;
    for (Vec3& p : mesh.positions)
        p = p - c;
}

int triangle_count(const Mesh& mesh)
{
    int n = 0;
    // A face of n corners counts as the n - 2 triangles of a fan, so a quad adds 2.
    for (const Group& g : mesh.groups)
        for (const Face& f : g.faces)
            n += static_cast<int>(f.corners.size()) - 2;
    return n;
}

// Fixed-point text of x with `digits` decimals; never "-0.000".
static std::string fixed(double x, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    std::string s = buf;
    // If the text holds nothing but a minus, zeros and a point, the sign goes: "-0.000" becomes
    // "0.000", while "-0.001" stays.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Five decimals, the same as the "v" lines, so the checks in write_mesh see the positions the file
// will hold.
static double rounded(double x) { return std::round(x * 1e5) / 1e5; }

// Vertex normals written into the file: the area-weighted mean of the
// normals of the faces around each vertex (the program computes its own).
static std::vector<Vec3> vertex_normals(const Mesh& mesh, const std::vector<Vec3>& pos)
{
    std::vector<Vec3> n(pos.size(), Vec3{0, 0, 0});
    for (const Group& g : mesh.groups)
        for (const Face& f : g.faces) {
            Vec3 a{0, 0, 0};
            const Vec3& p0 = pos[f.corners[0].v - 1];
            // Each cross product is as long as twice its triangle's area, so adding them
            // unnormalized makes large faces weigh more.
            for (size_t k = 2; k < f.corners.size(); ++k)
                a = a + cross(pos[f.corners[k - 1].v - 1] - p0, pos[f.corners[k].v - 1] - p0);
            for (const Corner& c : f.corners)
                n[c.v - 1] = n[c.v - 1] + a;
        }
    // Where the face normals cancel out, the sum has no direction, and +z is written instead of a
    // zero normal.
    for (Vec3& v : n)
        v = length(v) > 0 ? normalized(v) : Vec3{0, 0, 1};
    return n;
}

// Returns false with a message on stderr when a check or opening a file fails. The directory must
// exist already. If the OBJ can't be opened, the MTL has been written by then.
bool write_mesh(const Mesh& mesh, const std::string& dir, const std::string& base, const std::string& mtl_name)
{
    // Rounds before checking, since rounding can bring two close vertices together and flatten a
    // triangle that was sound before.
    std::vector<Vec3> pos = mesh.positions;
    for (Vec3& p : pos)
        p = Vec3{rounded(p.x), rounded(p.y), rounded(p.z)};

    // Checks: every vertex used, no degenerate triangle, known materials.
    std::vector<char> used(pos.size(), 0);
    std::map<std::string, int> known;
    for (const Material& m : mesh.materials)
        known[m.name] = 1;
    for (const Group& g : mesh.groups) {
        if (!known.count(g.material)) {
            std::fprintf(stderr, "%s: group %s has unknown material %s\n", base.c_str(), g.name.c_str(),
                         g.material.c_str());
            return false;
        }
        for (const Face& f : g.faces) {
            if (f.corners.size() < 3 || f.corners.size() > 6) {
                std::fprintf(stderr, "%s: face of %zu corners in %s\n", base.c_str(), f.corners.size(), g.name.c_str());
                return false;
            }
            for (const Corner& c : f.corners) {
                // Must pass before the corners index pos below. Vertex numbers start at 1, but 0
                // is allowed for t and means no texture coordinate.
                if (c.v < 1 || c.v > static_cast<int>(pos.size()) || c.t < 0 ||
                    c.t > static_cast<int>(mesh.texcoords.size())) {
                    std::fprintf(stderr, "%s: corner out of range in %s\n", base.c_str(), g.name.c_str());
                    return false;
                }
                used[c.v - 1] = 1;
            }
            const Vec3& p0 = pos[f.corners[0].v - 1];
            for (size_t k = 2; k < f.corners.size(); ++k) {
                Vec3 a = cross(pos[f.corners[k - 1].v - 1] - p0, pos[f.corners[k].v - 1] - p0);
                // The length is twice the triangle's area. Legs of 0.00001 at a right angle give
                // about 1e-10, so what falls clearly below has its corners in one line or on one
                // spot.
                if (length(a) < 1e-10) {
                    const Vec3 &p1 = pos[f.corners[k - 1].v - 1], &p2 = pos[f.corners[k].v - 1];
                    std::fprintf(stderr, "%s: degenerate triangle in %s: (%g %g %g) (%g %g %g) (%g %g %g)\n",
                                 base.c_str(), g.name.c_str(), p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
                    return false;
                }
            }
        }
    }
    for (size_t k = 0; k < used.size(); ++k)
        if (!used[k]) {
            std::fprintf(stderr, "%s: vertex %zu unused\n", base.c_str(), k + 1);
            return false;
        }

    // Binary: the same bytes, \n line ends, on every system.
    std::string mtl_path = dir + "/" + mtl_name;
    FILE* m = std::fopen(mtl_path.c_str(), "wb");
    if (!m) {
        std::fprintf(stderr, "can't write %s\n", mtl_path.c_str());
        return false;
    }
    std::fprintf(m, "# %s: materials\n", mesh.title.c_str());
    std::fprintf(m, "# Written by make-models.\n");
    for (const Material& mat : mesh.materials) {
        std::fprintf(m, "\nnewmtl %s\n", mat.name.c_str());
        std::fprintf(m, "Ka %s %s %s\n", fixed(mat.ambient.x, 3).c_str(), fixed(mat.ambient.y, 3).c_str(),
                     fixed(mat.ambient.z, 3).c_str());
        std::fprintf(m, "Kd %s %s %s\n", fixed(mat.diffuse.x, 3).c_str(), fixed(mat.diffuse.y, 3).c_str(),
                     fixed(mat.diffuse.z, 3).c_str());
        std::fprintf(m, "Ks %s %s %s\n", fixed(mat.specular.x, 3).c_str(), fixed(mat.specular.y, 3).c_str(),
                     fixed(mat.specular.z, 3).c_str());
        std::fprintf(m, "Ns %s\n", fixed(mat.exponent, 1).c_str());
        std::fprintf(m, "illum 2\n");
    }
    std::fclose(m);

    std::string obj_path = dir + "/" + base + ".obj";
    FILE* o = std::fopen(obj_path.c_str(), "wb");
    if (!o) {
        std::fprintf(stderr, "can't write %s\n", obj_path.c_str());
        return false;
    }
    // One normal per vertex, in the same order, so the vertex number doubles as the normal number
    // in the face lines.
    std::vector<Vec3> normals = vertex_normals(mesh, pos);
    std::fprintf(o, "# %s\n", mesh.title.c_str());
    std::fprintf(o, "# Written by make-models.\n");
    for (const std::string& note : mesh.notes)
        std::fprintf(o, "# %s\n", note.c_str());
    std::fprintf(o, "# %zu vertices, %zu texture coordinates, %d triangles in %zu groups.\n", pos.size(),
                 mesh.texcoords.size(), triangle_count(mesh), mesh.groups.size());
    std::fprintf(o, "\nmtllib %s\n\n", mtl_name.c_str());
    for (const Vec3& p : pos)
        std::fprintf(o, "v %s %s %s\n", fixed(p.x, 5).c_str(), fixed(p.y, 5).c_str(), fixed(p.z, 5).c_str());
    std::fprintf(o, "\n");
    for (const Vec3& n : normals)
        std::fprintf(o, "vn %s %s %s\n", fixed(n.x, 4).c_str(), fixed(n.y, 4).c_str(), fixed(n.z, 4).c_str());
    std::fprintf(o, "\n");
    for (const Vec2& t : mesh.texcoords)
        std::fprintf(o, "vt %s %s\n", fixed(t.u, 4).c_str(), fixed(t.v, 4).c_str());
    for (const Group& g : mesh.groups) {
        std::fprintf(o, "\ng %s\nusemtl %s\n", g.name.c_str(), g.material.c_str());
        for (const Face& f : g.faces) {
            std::string line = "f";
            for (const Corner& c : f.corners) {
                line += " " + std::to_string(c.v);
                // For vertex 12 with texture coordinate 5 the four cases give "12/5/12", "12/5",
                // "12//12" and "12".
                if (c.t && f.normals)
                    line += "/" + std::to_string(c.t) + "/" + std::to_string(c.v);
                else if (c.t)
                    line += "/" + std::to_string(c.t);
                else if (f.normals)
                    line += "//" + std::to_string(c.v);
            }
            // Six corners with six-digit numbers in all three places make 127 characters and are
            // refused; five-digit ones make 109 and pass. By now the file is partly written, and
            // it stays so.
            if (line.size() > 120) {
                std::fclose(o);
                std::fprintf(stderr, "%s: face line too long in %s\n", base.c_str(), g.name.c_str());
                return false;
            }
            std::fprintf(o, "%s\n", line.c_str());
        }
    }
    std::fclose(o);
    return true;
}

void split_group(Mesh& mesh, const std::string& from, const std::string& to, const std::string& material,
                 bool (*keep)(Vec3 centre, Vec3 normal))
{
    // Comes before the pointers are taken, since adding a group can move the others in memory. The
    // group named by from must exist, as src is used without a test.
    group_named(mesh, to, material);
    Group* src = nullptr;
    Group* dst = nullptr;
    for (Group& g : mesh.groups) {
        if (g.name == from)
            src = &g;
        if (g.name == to)
            dst = &g;
    }
    // Remaining faces are gathered apart and put back after the loop, so the list being walked
    // doesn't change under it.
    std::vector<Face> stay;
    for (Face& f : src->faces) {
        Vec3 c{0, 0, 0}, n{0, 0, 0};
        for (size_t k = 0; k < f.corners.size(); ++k) {
            const Vec3& p = mesh.positions[f.corners[k].v - 1];
            c = c + p;
            // Summed round the closed outline, these products give the face's normal times twice
            // its area, wherever the origin lies.
            n = n + cross(p, mesh.positions[f.corners[(k + 1) % f.corners.size()].v - 1]);
        }
        c = c * (1.0 / f.corners.size());
        // A true answer moves the face to the group named by to; false leaves it in from.
        if (keep(c, normalized(n)))
            dst->faces.push_back(f);
        else
            stay.push_back(f);
    }
    src->faces = stay;
}

// first counts from 1, and every vertex from there to the end is moved, so call this right after
// adding a part and before adding the next. Scaling is about the pivot, which itself stays put.
void turn_vertices(Mesh& mesh, int first, Vec3 pivot, Vec3 axis, double degrees, double scale)
{
    for (size_t k = static_cast<size_t>(first) - 1; k < mesh.positions.size(); ++k)
        mesh.positions[k] = pivot + rotate_about(mesh.positions[k] - pivot, axis, degrees) * scale;
}
