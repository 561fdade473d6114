// Unit-cube fitting, facet normals, the preparation of a model for the
// program, and the small vector operations they share.
// Intermediates are doubles; every stored value is rounded to float.
#include <algorithm>
#include <cmath>

#include "model/large_arrays.h"
#include "model/mox.h"
#include "model/parallel.h"
#include "model/slots.h"

float moxAbsOf(float x) { return x < 0 ? -x : x; }

float moxMaxOf(float a, float b) { return b > a ? b : a; }

void moxCross3(const float* a, const float* b, float* r)
{
    r[0] = static_cast<float>(static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1]);
    r[1] = static_cast<float>(static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2]);
    r[2] = static_cast<float>(static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0]);
}

// A zero vector is divided by zero on purpose: its components become NaN,
// which the vertex normals never average and which covers no pixel.
void moxNormalize3(float* v)
{
    const double x = v[0], y = v[1], z = v[2];
    const double length = std::sqrt((x * x + y * y) + z * z);
    v[0] = static_cast<float>(x / length);
    v[1] = static_cast<float>(y / length);
    v[2] = static_cast<float>(z / length);
}

namespace {

struct Box {
    float minimum[3];
    float maximum[3];
};

// Widens box by the vertex at v: a coordinate is taken only when it lies
// strictly beyond, so of 0 and -0 the earlier stays.
void widen(Box* box, const float* v)
{
    for (int a = 0; a < 3; ++a) {
        if (box->maximum[a] < v[a]) box->maximum[a] = v[a];
        if (box->minimum[a] > v[a]) box->minimum[a] = v[a];
    }
}

// Whether the vertex at v is fitted: every coordinate a number of a
// magnitude the cube's extent can hold.
bool fitted(const float* v)
{
    return std::fabs(v[0]) <= mox_largest_fitted_coordinate && std::fabs(v[1]) <= mox_largest_fitted_coordinate &&
           std::fabs(v[2]) <= mox_largest_fitted_coordinate;
}

}  // namespace

float moxFitUnitCube(MoxModel* model)
{
    // The box starts at the first fitted vertex (vertex 1 but for a
    // malformed file); without one there is no box to start from.
    const uint32_t count = mox_slot_limit(model->vertices, 3, model->vertex_count);
    float* v = model->vertices.data();
    uint32_t first = 1;
    while (first <= count && !fitted(v + 3 * size_t(first))) ++first;
    if (first > count) return 1.0f;

    // The box of each range of vertices, each started at the first vertex as
    // the whole scan is, then widened by the ranges in order: the same bits
    // as one scan from the first vertex to the last.
    std::vector<Box> boxes(mox_range_count(count));
    const size_t ranges = mox_parallel_ranges(count, [&](size_t r, size_t begin, size_t end) {
        Box box;
        for (int a = 0; a < 3; ++a) box.minimum[a] = box.maximum[a] = v[3 * size_t(first) + a];
        for (size_t k = begin + 1; k <= end; ++k)
            if (fitted(v + 3 * k)) widen(&box, v + 3 * k);
        boxes[r] = box;
    });
    Box box = boxes[0];
    for (size_t r = 1; r < ranges; ++r) {
        for (int a = 0; a < 3; ++a) {
            if (box.maximum[a] < boxes[r].maximum[a]) box.maximum[a] = boxes[r].maximum[a];
            if (box.minimum[a] > boxes[r].minimum[a]) box.minimum[a] = boxes[r].minimum[a];
        }
    }
    const float* minimum = box.minimum;
    const float* maximum = box.maximum;

    // The extent is |max| + |min|, which exceeds max - min for a box that
    // does not straddle the origin: such a model comes out smaller.
    float extent[3], centre[3];
    for (int a = 0; a < 3; ++a) {
        extent[a] = static_cast<float>(static_cast<double>(moxAbsOf(maximum[a])) + moxAbsOf(minimum[a]));
        centre[a] = static_cast<float>((static_cast<double>(minimum[a]) + maximum[a]) * 0.5);
    }
    const float largest = moxMaxOf(moxMaxOf(extent[0], extent[1]), extent[2]);
    // All extents 0 (every vertex at the origin): nothing to scale.
    if (!(largest > 0.0f)) return 1.0f;
    const double scale = 2.0 / largest;

    mox_parallel_ranges(count, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin + 1; k <= end; ++k) {
            float* p = v + 3 * k;
            for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(static_cast<double>(p[a]) - centre[a]);
            for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(p[a] * scale);
        }
    });
    return static_cast<float>(scale);
}

namespace {

// The facet normal of triangle t into slot t + 1 of facets.
void face_normal(MoxModel* model, float* facets, const MoxArray<float>& vertices, uint32_t t)
{
    MoxTriangle& triangle = model->triangles[t];
    triangle.facet_index = t + 1;
    const float* p0 = mox_slot(vertices, 3, triangle.vertex_index[0]);
    const float* p1 = mox_slot(vertices, 3, triangle.vertex_index[1]);
    const float* p2 = mox_slot(vertices, 3, triangle.vertex_index[2]);
    float u[3], w[3];
    for (int a = 0; a < 3; ++a) {
        u[a] = static_cast<float>(static_cast<double>(p1[a]) - p0[a]);
        w[a] = static_cast<float>(static_cast<double>(p2[a]) - p0[a]);
    }
    float* n = facets + 3 * (static_cast<size_t>(t) + 1);
    moxCross3(u, w, n);
    moxNormalize3(n);
}

}  // namespace

void moxPrepareModel(MoxModel* model)
{
    moxFitUnitCube(model);
    moxFaceNormals(model);
    moxVertexNormals(model, mox_crease_angle);
}

void moxFaceNormals(MoxModel* model)
{
    const uint32_t count = model->triangle_count;
    model->facet_normal_count = count;
    mox_size_unwritten(model->facet_normals, 3 * (static_cast<size_t>(count) + 1));
    float* facets = model->facet_normals.data();
    std::fill_n(facets, 3, 0.0f);

    // Each range writes its triangles' slots; a slot whose triangle the
    // array lacks (a malformed model) is zero.
    const uint32_t limit = mox_slot_limit(model->triangles, count);
    const MoxArray<float>& vertices = model->vertices;
    mox_parallel_ranges(count, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < std::min<size_t>(end, limit); ++t) face_normal(model, facets, vertices, uint32_t(t));
        for (size_t t = std::max<size_t>(begin, limit); t < end; ++t) std::fill_n(facets + 3 * (t + 1), 3, 0.0f);
    });
}

