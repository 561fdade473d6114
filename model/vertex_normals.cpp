// Vertex normals: at each vertex, the facets within the crease angle of one
// reference facet are averaged into one normal; every other corner keeps a
// copy of its own facet normal.
//
// The vertex lists are held compactly: the corners of each vertex lie in one
// segment of a single array (built by counting), in list order, that is by
// descending corner number 3t + k, so highest triangle first. The averaged
// marks are bits, and a first pass counts the normals so that the array is
// allocated once at its exact size.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/large_arrays.h"
#include "model/mox.h"
#include "model/slots.h"

double moxDot3(const float* a, const float* b)
{
    return (static_cast<double>(a[2]) * b[2] + static_cast<double>(a[1]) * b[1]) +
           static_cast<double>(a[0]) * b[0];
}

namespace {

struct CornerLists {
    std::vector<uint32_t> start;    // segment of vertex v: [start[v], start[v + 1])
    std::vector<uint32_t> corners;  // corner numbers 3t + k, descending within a segment
};

// Lists the corners of every vertex 1..vertex_count. A corner whose vertex
// number lies outside that range joins no list and gets normal number 0.
CornerLists build_corner_lists(MoxModel* model, uint32_t triangle_count)
{
    const uint32_t vertex_count = model->vertex_count;
    CornerLists lists;
    mox_assign_large(lists.start, static_cast<size_t>(vertex_count) + 2, 0u);
    uint32_t total = 0;
    for (uint32_t t = 0; t < triangle_count; ++t) {
        MoxTriangle& triangle = model->triangles[t];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = triangle.vertex_index[k];
            if (v >= 1 && v <= vertex_count) {
                ++lists.start[v];
                ++total;
            } else {
                triangle.normal_index[k] = 0;
            }
        }
    }
    // start[v] becomes the end of v's segment; placing corners in ascending
    // order at --start[v] leaves each segment descending and start[v] at its
    // beginning.
    for (uint32_t v = 1; v <= vertex_count; ++v) lists.start[v] += lists.start[v - 1];
    lists.start[static_cast<size_t>(vertex_count) + 1] = total;
    mox_assign_large(lists.corners, total, 0u);
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const MoxTriangle& triangle = model->triangles[t];
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t v = triangle.vertex_index[k];
            if (v >= 1 && v <= vertex_count) lists.corners[--lists.start[v]] = 3 * t + k;
        }
    }
    return lists;
}

}  // namespace

void moxVertexNormals(MoxModel* model, float angle)
{
    if (model->facet_normals.empty()) {
        std::fputs("moxVertexNormals(): no facet normals, moxFaceNormals() must run first\n", stderr);
        return;
    }
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(angle) * static_cast<double>(3.1415927f) *
                                    0.005555555555555556));

    // The previous normals go first, so that old and new never coexist.
    std::vector<float>().swap(model->normals);

    const uint32_t triangle_count = mox_slot_limit(model->triangles, model->triangle_count);
    const uint32_t vertex_count = model->vertex_count;
    const CornerLists lists = build_corner_lists(model, triangle_count);
    const std::vector<float>& facets = model->facet_normals;
    // moxFaceNormals numbers triangle t's facet t + 1. When every triangle
    // still says so, the facet of a corner is found without reading its
    // triangle again.
    bool numbered_in_order = facets.size() / 3 > triangle_count;
    for (uint32_t t = 0; t < triangle_count && numbered_in_order; ++t)
        numbered_in_order = model->triangles[t].facet_index == t + 1;
    auto facet_of = [&](uint32_t corner) {
        if (numbered_in_order)
            return facets.data() + 3 * (static_cast<size_t>(corner / 3) + 1);
        return mox_slot(facets, 3, model->triangles[corner / 3].facet_index);
    };

    // First pass: mark the averaged corners and count the normals.
    std::vector<uint64_t> averaged((lists.corners.size() + 63) / 64, 0);
    uint32_t normal_count = 0;
    for (uint32_t i = 1; i <= vertex_count; ++i) {
        const uint32_t begin = lists.start[i], end = lists.start[i + 1];
        if (begin == end) {
            std::fputs("moxVertexNormals(): vertex w/o a triangle\n", stderr);
            continue;
        }
        const float* reference = facet_of(lists.corners[begin]);
        bool any = false;
        for (uint32_t j = begin; j < end; ++j) {
            if (moxDot3(facet_of(lists.corners[j]), reference) > threshold) {
                averaged[j / 64] |= uint64_t{1} << (j % 64);
                any = true;
            } else {
                ++normal_count;
            }
        }
        if (any) ++normal_count;
    }

    // Second pass: the averaged normal of each vertex, then one copy for each
    // corner that was not averaged, in list order.
    mox_assign_large(model->normals, 3 * (static_cast<size_t>(normal_count) + 1), 0.0f);
    float* normals = model->normals.data();
    uint32_t next = 1;
    for (uint32_t i = 1; i <= vertex_count; ++i) {
        const uint32_t begin = lists.start[i], end = lists.start[i + 1];
        if (begin == end) continue;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        bool any = false;
        for (uint32_t j = begin; j < end; ++j) {
            if (!(averaged[j / 64] >> (j % 64) & 1)) continue;
            const float* f = facet_of(lists.corners[j]);
            for (int a = 0; a < 3; ++a) sum[a] += f[a];
            any = true;
        }
        uint32_t average = 0;
        if (any) {
            moxNormalize3(sum);
            average = next++;
            for (int a = 0; a < 3; ++a) normals[3 * static_cast<size_t>(average) + a] = sum[a];
        }
        // Each corner takes its own normal number, so a triangle that names
        // this vertex at two or three corners numbers all of them.
        for (uint32_t j = begin; j < end; ++j) {
            const uint32_t corner = lists.corners[j];
            MoxTriangle& triangle = model->triangles[corner / 3];
            if (averaged[j / 64] >> (j % 64) & 1) {
                triangle.normal_index[corner % 3] = average;
            } else {
                std::memcpy(normals + 3 * static_cast<size_t>(next), facet_of(corner), 3 * sizeof(float));
                triangle.normal_index[corner % 3] = next++;
            }
        }
    }
    model->normal_count = normal_count;
}
