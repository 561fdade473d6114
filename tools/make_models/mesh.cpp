// Mesh arithmetic and the OBJ/MTL writer. Numbers are written in fixed
// formats so the output is the same bytes on every machine.
#include "tools/make_models/mesh.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

// Vector arithmetic, helpers that build and reshape a Mesh, and the writer that checks one and
// turns it into OBJ and MTL text. Faces refer to positions by number from 1, so moving positions
// leaves faces as they are, while reordering or removing positions would break them. write_mesh
// works on a rounded copy of the positions, and its checks, normals and output use that same copy.
// Both texts are built whole in memory by integer-based number formatting before they go to disk.
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 operator*(double s, Vec3 a) { return a * s; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalized(Vec3 a)
{
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : a;
}
Vec3 lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

// Rodrigues' formula: the part of p along the axis stays, the part across it turns,
// counter-clockwise seen from the axis's tip. Turning (1, 0, 0) by 90 degrees about y gives (0, 0,
// -1). The axis may have any length but zero; with a zero axis the result would be just p *
// cos(a).
Vec3 rotate_about(Vec3 p, Vec3 axis, double degrees)
{
    Vec3 k = normalized(axis);
    double a = degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return p * c + cross(k, p) * s + k * (dot(k, p) * (1 - c));
}

int add_vertex(Mesh& mesh, Vec3 p)
{
    mesh.positions.push_back(p);
    return static_cast<int>(mesh.positions.size());
}

int add_texcoord(Mesh& mesh, Vec2 t)
{
    mesh.texcoords.push_back(t);
    return static_cast<int>(mesh.texcoords.size());
}

// Looks the group up by name alone: material counts only when the group is created, and a group
// already there keeps its own. The reference points into mesh.groups, so appending another group
// may leave it dangling.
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
    // Ambient is the diffuse colour scaled by ambient_share, and specular is a grey with equal
    // channels.
    mesh.materials.push_back(
        Material{name, diffuse * ambient_share, diffuse, Vec3{specular, specular, specular}, exponent});
}

// Corner order is not touched, so a matrix that mirrors (negative determinant) turns outward faces
// inward, and the normals worked out from them too.
void transform_mesh(Mesh& mesh, const double m[9], Vec3 offset)
{
    for (Vec3& p : mesh.positions)
        p = Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                 m[6] * p.x + m[7] * p.y + m[8] * p.z} +
            offset;
}

void rotate_mesh(Mesh& mesh, Vec3 axis, double degrees)
{
    for (Vec3& p : mesh.positions)
        p = rotate_about(p, axis, degrees);
}

static void bounds(const Mesh& mesh, Vec3& lo, Vec3& hi)
{
    // Starts from a real vertex, since starting from zero would stretch the box to the origin. An
    // empty mesh gets a box of no size at the origin.
    lo = hi = mesh.positions.empty() ? Vec3{0, 0, 0} : mesh.positions[0];
    for (const Vec3& p : mesh.positions) {
        lo = Vec3{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = Vec3{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
}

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
    // A fan over n corners makes n - 2 triangles: 1 for a triangle, 2 for a quad, 4 for a hexagon.
    for (const Group& g : mesh.groups)
        for (const Face& f : g.faces)
            n += static_cast<int>(f.corners.size()) - 2;
    return n;
}

// Writes n's digits at p; returns the end.
static char* put_integer(char* p, uint64_t n)
{
    // The largest 64-bit value has 20 digits, so the caller must leave that much room. No
    // terminating zero is written.
    return std::to_chars(p, p + 20, n).ptr;
}

// Writes the fixed-point text of x with `digits` decimals (at most 9) at p,
// as printf's "%.*f" writes it: the exact binary value rounded to the
// nearest, a tie to the even last digit; but never "-0.000". Returns the
// end. Worked out in integers, since a C library's printf of a double can
// take far longer than the rest of the writer (in the browser, where the
// page makes its models, it works in software long doubles).
static char* put_fixed(char* p, double x, int digits)
{
    uint64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The 11 exponent bits; 0 marks zero and subnormals, which lack the implicit leading 1 bit
    // added to the mantissa below.
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    // |x| = mantissa * 2^-shift.
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (biased ? uint64_t{1} << 52 : 0);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, so 1.0 (biased 1023) gives a shift
    // of 52. Subnormals share the exponent of biased value 1.
    const int shift = 1075 - (biased ? biased : 1);
    // The mantissa is below 2^53 and the scale at most 10^9, below 2^30, so the product stays
    // below 2^83 and is exact.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * scale;
    uint64_t q;
    if (shift <= 0) {
        // Here |x| is a whole number of at least 2^52, so nothing needs rounding. q holds 64 bits,
        // so |x| * scale must stay below 2^64.
        q = static_cast<uint64_t>(scaled << -shift);
    } else if (shift >= 128) {
        // The product is below 2^83, far less than half of 2^128, so it rounds to 0. Shifting a
        // 128-bit value by 128 or more would be undefined.
        q = 0;
    } else {
        const unsigned __int128 one = 1;
        const unsigned __int128 rest = scaled & ((one << shift) - 1), half = one << (shift - 1);
        q = static_cast<uint64_t>(scaled >> shift);
        // rest is what the shift cuts off. With two decimals 0.125 becomes 12.5, a tie with q
        // even, and gives 0.12; 0.375 becomes 37.5, q odd, and gives 0.38.
        if (rest > half || (rest == half && (q & 1)))
            ++q;
    }
    // The sign is decided after rounding, so a tiny negative number that rounds to 0 is written
    // without one.
    if ((bits >> 63) && q != 0)
        *p++ = '-';
    p = put_integer(p, q / scale);
    if (digits > 0) {
        *p++ = '.';
        char decimals[20];
        char* end = put_integer(decimals, q % scale);
        // The remainder loses its leading zeros, so they are put back: 3.0625 with four decimals
        // has q = 30625 and remainder 625, written as 0625.
        for (long pad = digits - (end - decimals); pad > 0; --pad)
            *p++ = '0';
        std::memcpy(p, decimals, static_cast<size_t>(end - decimals));
        p += end - decimals;
    }
    return p;
}

// Appends a line of the keyword and the numbers after it, each with
// `digits` decimals.
static void append_numbers(std::string& out, const char* keyword, std::initializer_list<double> numbers,
                           int digits)
{
    // Nothing checks the length while filling. The callers here pass a two-letter keyword and at
    // most three numbers of about 30 characters each; longer lists would need a larger buffer.
    char line[256];
    char* p = line;
    for (const char* k = keyword; *k; ++k)
        *p++ = *k;
    for (double x : numbers) {
        *p++ = ' ';
        p = put_fixed(p, x, digits);
    }
    *p++ = '\n';
    out.append(line, p);
}

// Writes text to path as it is (binary: \n line ends on every system); says
// so and returns false when it cannot.
static bool write_text(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "can't write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the test so the file is closed even after a short write. Its own
    // result matters because buffered text may reach the disk only then.
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "can't write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Five decimals, matching the "v" lines of write_mesh; change both together, or the checks would
// judge other positions than those written.
static double rounded(double x) { return std::round(x * 1e5) / 1e5; }

// Vertex normals written into the file: the area-weighted mean of the
// normals of the faces around each vertex (the program computes its own).
static std::vector<Vec3> vertex_normals(const Mesh& mesh, const std::vector<Vec3>& pos)
{
    std::vector<Vec3> n(pos.size(), Vec3{0, 0, 0});
    for (const Group& g : mesh.groups)
        for (const Face& f : g.faces) {
            // The cross product of a fan triangle is twice its area long, so adding it without
            // normalizing gives larger faces more weight. Each corner of the face receives the
            // whole sum.
            Vec3 a{0, 0, 0};
            const Vec3& p0 = pos[f.corners[0].v - 1];
            for (size_t k = 2; k < f.corners.size(); ++k)
                a = a + cross(pos[f.corners[k - 1].v - 1] - p0, pos[f.corners[k].v - 1] - p0);
            for (const Corner& c : f.corners)
                n[c.v - 1] = n[c.v - 1] + a;
        }
    // A vertex whose face sums cancel out has no direction of its own; it gets +z so that a unit
    // normal is still written.
    for (Vec3& v : n)
        v = length(v) > 0 ? normalized(v) : Vec3{0, 0, 1};
    return n;
}

// The mesh itself is left unchanged. The checks up to the unused vertices run before either file
// is opened; the line length is checked only while the OBJ text is built, when the material
// library is already on disk.
bool write_mesh(const Mesh& mesh, const std::string& dir, const std::string& base, const std::string& mtl_name)
{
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
                // Must come before the numbers are used as indexes, here and in vertex_normals. A
                // texture number of 0 passes, as it means none.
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
                // The length is twice the triangle's area. As the positions are already rounded,
                // this also catches thin triangles that were sound before but whose corners now
                // coincide or fall in line.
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

    std::string mtl = "# " + mesh.title + ": materials\n# Written by make-models.\n";
    for (const Material& mat : mesh.materials) {
        mtl += "\nnewmtl " + mat.name + "\n";
        append_numbers(mtl, "Ka", {mat.ambient.x, mat.ambient.y, mat.ambient.z}, 3);
        append_numbers(mtl, "Kd", {mat.diffuse.x, mat.diffuse.y, mat.diffuse.z}, 3);
        append_numbers(mtl, "Ks", {mat.specular.x, mat.specular.y, mat.specular.z}, 3);
        append_numbers(mtl, "Ns", {mat.exponent}, 1);
        mtl += "illum 2\n";
    }
    if (!write_text(dir + "/" + mtl_name, mtl))
        return false;

    // One normal per position in the same order, so a vertex's number is also the number of its
    // normal; the face lines rely on this.
    const std::vector<Vec3> normals = vertex_normals(mesh, pos);
    std::string obj = "# " + mesh.title + "\n# Written by make-models.\n";
    for (const std::string& note : mesh.notes)
        obj += "# " + note + "\n";
    obj += "# " + std::to_string(pos.size()) + " vertices, " + std::to_string(mesh.texcoords.size()) +
           " texture coordinates, " + std::to_string(triangle_count(mesh)) + " triangles in " +
           std::to_string(mesh.groups.size()) + " groups.\n";
    obj += "\nmtllib " + mtl_name + "\n\n";
    for (const Vec3& p : pos)
        append_numbers(obj, "v", {p.x, p.y, p.z}, 5);
    obj += "\n";
    for (const Vec3& n : normals)
        append_numbers(obj, "vn", {n.x, n.y, n.z}, 4);
    obj += "\n";
    for (const Vec2& t : mesh.texcoords)
        append_numbers(obj, "vt", {t.u, t.v}, 4);
    for (const Group& g : mesh.groups) {
        obj += "\ng " + g.name + "\nusemtl " + g.material + "\n";
        for (const Face& f : g.faces) {
            // Six corners of three numbers: well within the line.
            char line[256];
            char* p = line;
            *p++ = 'f';
            // Vertex 7 with texture 3 is written 7/3/7 with normals and 7/3 without; with no
            // texture it is 7//7 or 7.
            for (const Corner& c : f.corners) {
                *p++ = ' ';
                p = put_integer(p, static_cast<uint64_t>(c.v));
                if (c.t) {
                    *p++ = '/';
                    p = put_integer(p, static_cast<uint64_t>(c.t));
                }
                if (f.normals) {
                    *p++ = '/';
                    if (!c.t)
                        *p++ = '/';
                    p = put_integer(p, static_cast<uint64_t>(c.v));
                }
            }
            // This limits the written line, not the buffer: six corners with three ten-digit
            // numbers each would take 199 characters, which still fit.
            if (p - line > 120) {
                std::fprintf(stderr, "%s: face line too long in %s\n", base.c_str(), g.name.c_str());
                return false;
            }
            *p++ = '\n';
            obj.append(line, p);
        }
    }
    return write_text(dir + "/" + base + ".obj", obj);
}

void split_group(Mesh& mesh, const std::string& from, const std::string& to, const std::string& material,
                 bool (*keep)(Vec3 centre, Vec3 normal))
{
    // Comes before the pointers are taken, since appending a group may move all the others. Group
    // `from` must exist, and must differ from `to`, because faces are added to one while the other
    // is being walked.
    group_named(mesh, to, material);
    Group* src = nullptr;
    Group* dst = nullptr;
    for (Group& g : mesh.groups) {
        if (g.name == from)
            src = &g;
        if (g.name == to)
            dst = &g;
    }
    std::vector<Face> stay;
    for (Face& f : src->faces) {
        Vec3 c{0, 0, 0}, n{0, 0, 0};
        for (size_t k = 0; k < f.corners.size(); ++k) {
            const Vec3& p = mesh.positions[f.corners[k].v - 1];
            c = c + p;
            // Summed around the closed outline, these products give the polygon's normal at twice
            // its area, wherever the origin lies. keep receives it at unit length, or as zero for
            // a face without area.
            n = n + cross(p, mesh.positions[f.corners[(k + 1) % f.corners.size()].v - 1]);
        }
        c = c * (1.0 / f.corners.size());
        if (keep(c, normalized(n)))
            dst->faces.push_back(f);
        else
            stay.push_back(f);
    }
    // The faces left keep their order, and the group remains in the mesh even when it is now
    // empty.
    src->faces = stay;
}

// Reaches from `first` to the last vertex, so call it right after adding a part and before adding
// the next. Numbers start at 1; a `first` of 0 wraps to a huge index and nothing moves.
void turn_vertices(Mesh& mesh, int first, Vec3 pivot, Vec3 axis, double degrees, double scale)
{
    for (size_t k = static_cast<size_t>(first) - 1; k < mesh.positions.size(); ++k)
        mesh.positions[k] = pivot + rotate_about(mesh.positions[k] - pivot, axis, degrees) * scale;
}
