// Vertex normals: at each vertex, the facets within the crease angle of one
// reference facet are averaged into one normal; every other corner keeps a
// copy of its own facet normal.
//
// The vertex lists are held compactly: the corners of each vertex lie in one
// segment of a single array (built by counting), in list order, that is by
// descending corner number 3t + k, so highest triangle first. A first pass
// marks the averaged corners and counts the normals so that the array is
// allocated once at its exact size. Large models are worked on in ranges of
// triangles and of vertices on several threads, with the same result.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "model/large_arrays.h"
#include "model/mox.h"
#include "model/parallel.h"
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

// Adds delta to a counter; atomically when ranges on other threads share it.
// Gives the value before.
uint32_t add(uint32_t* counter, uint32_t delta, bool shared)
{
    if (shared) return std::atomic_ref<uint32_t>(*counter).fetch_add(delta, std::memory_order_relaxed);
    const uint32_t before = *counter;
    *counter = before + delta;
    return before;
}

// Lists the corners of every vertex 1..vertex_count. A corner whose vertex
// number lies outside that range joins no list and gets normal number 0.
// Ranges of triangles on several threads place their corners in any order
// within a segment, which is then sorted back to descending.
CornerLists build_corner_lists(MoxModel* model, uint32_t triangle_count)
{
    const uint32_t vertex_count = model->vertex_count;
    CornerLists lists;
    mox_assign_large(lists.start, static_cast<size_t>(vertex_count) + 2, 0u);
    const size_t ranges = mox_range_count(triangle_count);
    const bool shared = ranges > 1;
    uint32_t* start = lists.start.data();
    mox_parallel_ranges(triangle_count, ranges, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
            MoxTriangle& triangle = model->triangles[t];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = triangle.vertex_index[k];
                if (v >= 1 && v <= vertex_count)
                    add(&start[v], 1, shared);
                else
                    triangle.normal_index[k] = 0;
            }
        }
    });
    // start[v] becomes the end of v's segment; placing corners in ascending
    // order at --start[v] leaves each segment descending and start[v] at its
    // beginning.
    for (uint32_t v = 1; v <= vertex_count; ++v) start[v] += start[v - 1];
    const uint32_t total = start[vertex_count];
    start[static_cast<size_t>(vertex_count) + 1] = total;
    mox_assign_large(lists.corners, total, 0u);
    uint32_t* corners = lists.corners.data();
    mox_parallel_ranges(triangle_count, ranges, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
            const MoxTriangle& triangle = model->triangles[t];
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t v = triangle.vertex_index[k];
                if (v >= 1 && v <= vertex_count)
                    corners[add(&start[v], uint32_t(-1), shared) - 1] = 3 * static_cast<uint32_t>(t) + k;
            }
        }
    });
    if (shared) {
        mox_parallel_ranges(vertex_count, mox_range_count(vertex_count), [&](size_t, size_t begin, size_t end) {
            for (size_t v = begin + 1; v <= end; ++v)
                std::sort(corners + start[v], corners + start[v + 1], std::greater<uint32_t>());
        });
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
    if (numbered_in_order) {
        const size_t ranges = mox_range_count(triangle_count);
        std::vector<uint8_t> in_order(ranges, 1);
        mox_parallel_ranges(triangle_count, ranges, [&](size_t r, size_t begin, size_t end) {
            for (size_t t = begin; t < end && in_order[r]; ++t)
                in_order[r] = model->triangles[t].facet_index == t + 1;
        });
        for (uint8_t r : in_order) numbered_in_order = numbered_in_order && r;
    }
    auto facet_of = [&](uint32_t corner) {
        if (numbered_in_order)
            return facets.data() + 3 * (static_cast<size_t>(corner / 3) + 1);
        return mox_slot(facets, 3, model->triangles[corner / 3].facet_index);
    };

    // The vertices in ranges: each range counts its normals, then numbers
    // them from where the ranges before it end, as one pass over every
    // vertex numbers them.
    const size_t ranges = mox_range_count(vertex_count);
    std::vector<uint32_t> range_normals(ranges, 0);
    std::vector<uint32_t> range_lonely(ranges, 0);

    // First pass: mark the averaged corners and count the normals.
    std::vector<uint8_t> averaged(lists.corners.size(), 0);
    mox_parallel_ranges(vertex_count, ranges, [&](size_t r, size_t begin, size_t end) {
        for (size_t i = begin + 1; i <= end; ++i) {
            const uint32_t first = lists.start[i], last = lists.start[i + 1];
            if (first == last) {
                ++range_lonely[r];
                continue;
            }
            const float* reference = facet_of(lists.corners[first]);
            bool any = false;
            for (uint32_t j = first; j < last; ++j) {
                if (moxDot3(facet_of(lists.corners[j]), reference) > threshold) {
                    averaged[j] = 1;
                    any = true;
                } else {
                    ++range_normals[r];
                }
            }
            if (any) ++range_normals[r];
        }
    });
    uint32_t normal_count = 0;
    for (size_t r = 0; r < ranges; ++r) {
        for (uint32_t n = 0; n < range_lonely[r]; ++n) std::fputs("moxVertexNormals(): vertex w/o a triangle\n", stderr);
        const uint32_t normals = range_normals[r];
        range_normals[r] = normal_count + 1;  // the range's first normal number
        normal_count += normals;
    }

    // Second pass: the averaged normal of each vertex, then one copy for each
    // corner that was not averaged, in list order.
    mox_assign_large(model->normals, 3 * (static_cast<size_t>(normal_count) + 1), 0.0f);
    float* normals = model->normals.data();
    mox_parallel_ranges(vertex_count, ranges, [&](size_t r, size_t begin, size_t end) {
        uint32_t next = range_normals[r];
        for (size_t i = begin + 1; i <= end; ++i) {
            const uint32_t first = lists.start[i], last = lists.start[i + 1];
            if (first == last) continue;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            bool any = false;
            for (uint32_t j = first; j < last; ++j) {
                if (!averaged[j]) continue;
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
            for (uint32_t j = first; j < last; ++j) {
                const uint32_t corner = lists.corners[j];
                MoxTriangle& triangle = model->triangles[corner / 3];
                if (averaged[j]) {
                    triangle.normal_index[corner % 3] = average;
                } else {
                    std::memcpy(normals + 3 * static_cast<size_t>(next), facet_of(corner), 3 * sizeof(float));
                    triangle.normal_index[corner % 3] = next++;
                }
            }
        }
    });
    model->normal_count = normal_count;
}
