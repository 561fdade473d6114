// Torus generator. Numbers are written with a fixed number of decimals by
// integer arithmetic, so the output does not depend on the C library.
#include "bench/gen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// An output buffer flushed to the file in large blocks.
struct Out {
    // Opened and closed by write_torus_obj; the helpers below only write through it.
    FILE* file = nullptr;
    char buffer[1 << 16];
    size_t used = 0;
    // Stays set once a block fails, so the put functions need no return value and write_torus_obj
    // checks it once at the end.
    bool failed = false;
};

void flush(Out& out)
{
    // An empty buffer is skipped. A short write is only recorded, and the buffer is emptied
    // regardless, so later puts still have room.
    if (out.used && std::fwrite(out.buffer, 1, out.used, out.file) != out.used)
        out.failed = true;
    out.used = 0;
}

void put(Out& out, const char* text, size_t length)
{
    // Flushing first keeps each piece whole in the buffer. One piece may therefore be no longer
    // than the 65536 bytes of the buffer.
    if (out.used + length > sizeof out.buffer)
        flush(out);
    std::memcpy(out.buffer + out.used, text, length);
    out.used += length;
}

void put(Out& out, const char* text) { put(out, text, std::strlen(text)); }

void put_uint(Out& out, unsigned long value)
{
    char digits[24];
    int n = 0;
    // The loop runs at least once, so 0 gives one digit. Digits arrive lowest first: 507 is stored
    // as 7, 0, 5 and reversed below.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    put(out, text, static_cast<size_t>(n));
}

// Six decimals, rounded half away from zero; "-0.000000" never appears.
void put_fixed(Out& out, double value)
{
    // Rounding comes before the sign test, so -0.0000004 becomes 0 and gets no minus sign. -0.25
    // becomes -250000 and is written as "-", "0" and ".250000".
    long long scaled = std::llround(value * 1e6);
    if (scaled < 0) {
        put(out, "-", 1);
        scaled = -scaled;
    }
    put_uint(out, static_cast<unsigned long>(scaled / 1000000));
    char fraction[8];
    fraction[0] = '.';
    long long rest = scaled % 1000000;
    // Filled from the right so that leading zeros survive: 1.05 leaves a rest of 50000, which
    // becomes ".050000".
    for (int i = 6; i >= 1; --i) {
        fraction[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    put(out, fraction, 7);
}

const double two_pi = 6.283185307179586;
const double major_radius = 1.0;
const double minor_radius = 0.4;

// Vertex number (from 1) of grid point (ring, side), wrapping both ways.
unsigned long vertex_at(const TorusShape& shape, int ring, int side)
{
    // With 4 rings and 3 sides, (3, 2) gives 3 * 3 + 2 + 1 = 12, the last vertex, and (4, 3) wraps
    // to (0, 0), vertex 1.
    return static_cast<unsigned long>((ring % shape.rings) * shape.sides + (side % shape.sides)) + 1;
}

// Texture coordinates do not wrap: (rings + 1) x (sides + 1) of them.
unsigned long texcoord_at(const TorusShape& shape, int ring, int side)
{
    // With 4 rings and 3 sides a row holds 4 entries, so (4, 3) gives 4 * 4 + 3 + 1 = 20, the last
    // of 5 x 4.
    return static_cast<unsigned long>(ring * (shape.sides + 1) + side) + 1;
}

// Writes the leading space too, so a face is "f" followed by its corners. ring and side may be one
// past the end.
void put_corner(Out& out, const TorusShape& shape, int ring, int side)
{
    put(out, " ", 1);
    unsigned long v = vertex_at(shape, ring, side);
    put_uint(out, v);
    if (!shape.full)
        return;
    put(out, "/", 1);
    put_uint(out, texcoord_at(shape, ring, side));
    put(out, "/", 1);
    put_uint(out, v);  // one normal per vertex, numbered alike
}

std::string library_name(const std::string& path)
{
    // The folder is cut off before the dot is sought, so a dot in a folder name does no harm:
    // "out.d/torus" gives "torus.mtl".
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    return base + ".mtl";
}

std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    // The slash is kept so a file name can be appended directly. A bare file name gives an empty
    // folder, meaning the current one.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool write_library(const std::string& path, const TorusShape& shape)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "# %d materials for the benchmark torus\n", shape.groups);
    for (int g = 0; g < shape.groups; ++g) {
        // Runs from 0 to 1 over the groups; a single group takes 0 instead of dividing by zero.
        // The middle one of three has t = 0.5 and Kd 0.550 0.550 0.400.
        double t = shape.groups > 1 ? static_cast<double>(g) / (shape.groups - 1) : 0.0;
        std::fprintf(file, "newmtl band_%d\nNs %d\nKa 0.1 0.1 0.1\nKd %.3f %.3f %.3f\nKs 0.5 0.5 0.5\nd 1\nillum 2\n\n",
                     g, 100 + 50 * g, 0.2 + 0.7 * t, 0.8 - 0.5 * t, 0.3 + 0.2 * t);
    }
    // Closing writes out what stdio still holds, so a late write error shows up here.
    return std::fclose(file) == 0;
}

}  // namespace

long torus_triangles(const TorusShape& shape) { return 2L * shape.rings * shape.sides; }

bool write_torus_obj(const std::string& path, const TorusShape& shape)
{
    std::string library = library_name(path);
    // The library goes first; if it fails, the model file has not been touched.
    if (shape.full && !write_library(directory_of(path) + library, shape))
        return false;
    // Static keeps the 64 kB buffer off the stack. It is shared by all calls, so used and failed
    // are reset below, and two calls must not overlap.
    static Out out;
    out.file = std::fopen(path.c_str(), "wb");
    if (!out.file)
        return false;
    out.used = 0;
    out.failed = false;

    put(out, "# benchmark torus, ");
    put_uint(out, static_cast<unsigned long>(torus_triangles(shape)));
    put(out, shape.full ? " triangles\n" : " triangles as quads\n");
    if (shape.full) {
        put(out, "mtllib ");
        put(out, library.c_str());
        put(out, "\n");
    }
    // Rings outside, sides inside: vertex_at relies on this order.
    for (int ring = 0; ring < shape.rings; ++ring) {
        double u = two_pi * ring / shape.rings;
        for (int side = 0; side < shape.sides; ++side) {
            double v = two_pi * side / shape.sides;
            // Distance from the main axis, between 0.6 on the inner side and 1.4 on the outer.
            double reach = major_radius + minor_radius * std::cos(v);
            put(out, "v ");
            put_fixed(out, reach * std::cos(u));
            put(out, " ");
            put_fixed(out, reach * std::sin(u));
            put(out, " ");
            put_fixed(out, minor_radius * std::sin(v));
            put(out, "\n");
        }
    }
    if (shape.full) {
        // Both loops include the end value, so the seam gets its own entries at 1.0 and the last
        // faces do not run back to 0.
        for (int ring = 0; ring <= shape.rings; ++ring)
            for (int side = 0; side <= shape.sides; ++side) {
                put(out, "vt ");
                put_fixed(out, static_cast<double>(ring) / shape.rings);
                put(out, " ");
                put_fixed(out, static_cast<double>(side) / shape.sides);
                put(out, "\n");
            }
        for (int ring = 0; ring < shape.rings; ++ring) {
            double u = two_pi * ring / shape.rings;
            for (int side = 0; side < shape.sides; ++side) {
                double v = two_pi * side / shape.sides;
                // Already of unit length, and written in the order of the v lines, because
                // put_corner uses one number for both.
                put(out, "vn ");
                put_fixed(out, std::cos(v) * std::cos(u));
                put(out, " ");
                put_fixed(out, std::cos(v) * std::sin(u));
                put(out, " ");
                put_fixed(out, std::sin(v));
                put(out, "\n");
            }
        }
    }
    for (int g = 0; g < shape.groups; ++g) {
        // Each band ends where the next begins, so every ring is used once even when the division
        // leaves a remainder: 10 rings in 3 groups give 0-3, 3-6 and 6-10, ends excluded. With
        // more groups than rings, some bands are empty.
        int first = static_cast<int>(static_cast<long>(shape.rings) * g / shape.groups);
        int last = static_cast<int>(static_cast<long>(shape.rings) * (g + 1) / shape.groups);
        put(out, "g band_");
        put_uint(out, static_cast<unsigned long>(g));
        put(out, "\n");
        if (shape.full) {
            put(out, "usemtl band_");
            put_uint(out, static_cast<unsigned long>(g));
            put(out, "\n");
        }
        for (int ring = first; ring < last; ++ring)
            for (int side = 0; side < shape.sides; ++side) {
                if (shape.full) {
                    put(out, "f");
                    // The cell is split along the diagonal from (ring, side) to (ring + 1, side +
                    // 1). Both triangles run counterclockwise seen from outside, in agreement with
                    // the normals.
                    put_corner(out, shape, ring, side);
                    put_corner(out, shape, ring + 1, side);
                    put_corner(out, shape, ring + 1, side + 1);
                    put(out, "\nf");
                    put_corner(out, shape, ring, side);
                    put_corner(out, shape, ring + 1, side + 1);
                    put_corner(out, shape, ring, side + 1);
                    put(out, "\n");
                } else {
                    put(out, "f");
                    // The same outline as one face; a fan from its first corner gives the two
                    // triangles of the full form, so torus_triangles holds for both.
                    put_corner(out, shape, ring, side);
                    put_corner(out, shape, ring + 1, side);
                    put_corner(out, shape, ring + 1, side + 1);
                    put_corner(out, shape, ring, side + 1);
                    put(out, "\n");
                }
            }
    }
    // The last partial block must go out before failed is read and the file is closed.
    flush(out);
    bool ok = !out.failed;
    if (std::fclose(out.file) != 0)
        ok = false;
    return ok;
}

bool ensure_torus_obj(const std::string& path, const TorusShape& shape)
{
    // The size of a fresh file is only known by writing it, so a stamp file
    // beside it records the shape and the size that was written.
    std::string stamp = path + ".stamp";
    // The shape as text: 4 rings, 3 sides, 2 groups, full, gives "v1 4 3 2 1".
    char expected[128];
    std::snprintf(expected, sizeof expected, "v1 %d %d %d %d", shape.rings, shape.sides, shape.groups,
                  shape.full ? 1 : 0);
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (FILE* in = std::fopen(stamp.c_str(), "r")) {
            char line[160] = {0};
            long long size = -1;
            char recorded[128] = {0};
            // The stamp is that text, a bar and the size. Both must match; the model's contents
            // are not read. The width 127 leaves room for the terminating zero.
            if (std::fgets(line, sizeof line, in) &&
                std::sscanf(line, "%127[^|]|%lld", recorded, &size) == 2 &&
                std::strcmp(recorded, expected) == 0 && size == static_cast<long long>(info.st_size)) {
                std::fclose(in);
                return true;
            }
            std::fclose(in);
        }
    }
    // Reached when the model or stamp is absent, unreadable or different.
    if (!write_torus_obj(path, shape))
        return false;
    // Read again, since info still describes the file before it was rewritten, or nothing.
    if (stat(path.c_str(), &info) != 0)
        return false;
    FILE* out = std::fopen(stamp.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out, "%s|%lld\n", expected, static_cast<long long>(info.st_size));
    return std::fclose(out) == 0;
}
