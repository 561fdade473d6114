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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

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
    std::vector<uint32_t> start;       // segment of vertex v: [start[v], start[v + 1])
    std::unique_ptr<uint32_t[]> corners;  // corner numbers 3t + k, descending within a segment
    uint32_t count = 0;                // corners listed
};

// Lists the corners of every vertex 1..vertex_count. A corner whose vertex
// number lies outside that range joins no list and gets normal number 0.
//
// A bucket of consecutive vertices places its corners as one pass over the
// triangles does: it counts them per vertex, then puts each, in ascending
// order, at the end of its vertex's segment moving down, which leaves every
// segment descending. With one range of triangles, or fewer than four
// threads, a single bucket reads the triangles itself. With several ranges,
// they first deal their corners, in ascending order, into a scratch array
// grouped by bucket (counted first, so each range knows where its share of
// each bucket goes), and the buckets then place theirs side by side.
//
// Also tells whether every triangle t still carries the facet number t + 1
// that moxFaceNormals gave it.
CornerLists build_corner_lists(MoxModel* model, uint32_t triangle_count, bool* numbered_in_order)
{
    const uint32_t vertex_count = model->vertex_count;
    MoxTriangle* triangles = model->triangles.data();
    CornerLists lists;
    mox_assign_large(lists.start, static_cast<size_t>(vertex_count) + 2, 0u);
    lists.corners = mox_scratch_array<uint32_t>(3 * static_cast<size_t>(triangle_count));
    uint32_t* start = lists.start.data();
    uint32_t* corners = lists.corners.get();

    // Dealing the corners into buckets is more work in all than the one
    // pass, and with fewer than four threads it costs more than it saves.
    const size_t ranges = moxThreadCount() < 4 ? 1 : mox_range_count(triangle_count);
    unsigned shift = 0;  // a bucket holds 2^shift vertices; up to four buckets per range
    while (ranges > 1 && (static_cast<size_t>(vertex_count) >> shift) >= 4 * ranges) ++shift;
    const size_t buckets = ranges > 1 && vertex_count > 0 ? ((static_cast<size_t>(vertex_count) - 1) >> shift) + 1 : 1;
    auto bucket_of = [shift, buckets](uint32_t v) { return buckets > 1 ? (v - 1) >> shift : 0; };
    auto valid = [vertex_count](uint32_t v) { return v >= 1 && v <= vertex_count; };

    // Places the corners that for_each_corner visits, bucket b's first
    // corner going to slot first; gives how many there were.
    auto place = [&](size_t b, uint32_t first, auto&& for_each_corner) {
        uint32_t placed = 0;
        for_each_corner([&](uint32_t, uint32_t v) {
            ++start[v];
            ++placed;
        });
        const uint64_t low = (uint64_t{b} << shift) + 1;
        const uint64_t high = buckets > 1 ? std::min<uint64_t>(vertex_count, uint64_t{b + 1} << shift) : vertex_count;
        uint32_t end = first;
        for (uint64_t v = low; v <= high; ++v) start[v] = end += start[v];
        for_each_corner([&](uint32_t corner, uint32_t v) { corners[--start[v]] = corner; });
        return placed;
    };

    uint32_t total = 0;
    if (buckets == 1) {
        bool in_order = true;
        total = place(0, 0, [&](auto&& visit) {
            for (uint32_t t = 0; t < triangle_count; ++t)
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t v = triangles[t].vertex_index[k];
                    if (valid(v))
                        visit(3 * t + k, v);
                    else
                        triangles[t].normal_index[k] = 0;
                }
        });
        for (uint32_t t = 0; t < triangle_count && in_order; ++t) in_order = triangles[t].facet_index == t + 1;
        *numbered_in_order = in_order;
    } else {
        // dealt[r * buckets + b]: corners of triangle range r in bucket b, then where they go.
        std::vector<uint32_t> dealt(ranges * buckets, 0);
        std::vector<uint8_t> in_order(ranges, 1);
        mox_parallel_ranges(triangle_count, ranges, [&](size_t r, size_t begin, size_t end) {
            uint32_t* count = dealt.data() + r * buckets;
            bool numbered = true;
            for (size_t t = begin; t < end; ++t) {
                numbered = numbered && triangles[t].facet_index == t + 1;
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t v = triangles[t].vertex_index[k];
                    if (valid(v))
                        ++count[bucket_of(v)];
                    else
                        triangles[t].normal_index[k] = 0;
                }
            }
            in_order[r] = numbered;
        });
        *numbered_in_order = std::find(in_order.begin(), in_order.end(), 0) == in_order.end();
        std::vector<uint32_t> bucket_first(buckets + 1, 0);
        for (size_t b = 0; b < buckets; ++b) {
            bucket_first[b] = total;
            for (size_t r = 0; r < ranges; ++r) {
                const uint32_t n = dealt[r * buckets + b];
                dealt[r * buckets + b] = total;
                total += n;
            }
        }
        bucket_first[buckets] = total;
        const std::unique_ptr<uint32_t[]> scratch = mox_scratch_array<uint32_t>(total);
        uint32_t* dealt_corners = scratch.get();
        mox_parallel_ranges(triangle_count, ranges, [&](size_t r, size_t begin, size_t end) {
            uint32_t* at = dealt.data() + r * buckets;
            for (size_t t = begin; t < end; ++t)
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t v = triangles[t].vertex_index[k];
                    if (valid(v)) dealt_corners[at[bucket_of(v)]++] = static_cast<uint32_t>(3 * t + k);
                }
        });
        mox_parallel_for(buckets, [&](size_t b) {
            place(b, bucket_first[b], [&](auto&& visit) {
                for (uint32_t i = bucket_first[b]; i < bucket_first[b + 1]; ++i) {
                    const uint32_t corner = dealt_corners[i];
                    visit(corner, triangles[corner / 3].vertex_index[corner % 3]);
                }
            });
        });
    }
    start[static_cast<size_t>(vertex_count) + 1] = total;
    lists.count = total;
    return lists;
}

// Where the facet normal of a corner is. moxFaceNormals numbers triangle
// t's facet t + 1; while every triangle still says so (in_order), the facet
// is found without reading the triangle.
struct FacetOf {
    const std::vector<float>* facets;
    const float* base;
    const MoxTriangle* triangles;
    bool in_order;
    const float* operator()(uint32_t corner) const
    {
        if (in_order) return base + 3 * (static_cast<size_t>(corner / 3) + 1);
        return mox_slot(*facets, 3, triangles[corner / 3].facet_index);
    }
};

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
    bool numbered_in_order = false;
    const CornerLists lists = build_corner_lists(model, triangle_count, &numbered_in_order);
    const std::vector<float>& facets = model->facet_normals;
    numbered_in_order = numbered_in_order && facets.size() / 3 > triangle_count;
    const FacetOf facet_of{&facets, facets.data(), model->triangles.data(), numbered_in_order};

    // The vertices in ranges: each range counts its normals, then numbers
    // them from where the ranges before it end, as one pass over every
    // vertex numbers them. Each range works from local copies of what it
    // reads, which its byte stores cannot be taken to change.
    const size_t ranges = mox_range_count(vertex_count);
    std::vector<uint32_t> range_normals(ranges, 0);
    std::vector<uint32_t> range_lonely(ranges, 0);

    // First pass: mark the averaged corners and count the normals.
    std::vector<uint8_t> averaged(lists.count, 0);
    mox_parallel_ranges(vertex_count, ranges, [&](size_t r, size_t begin, size_t end) {
        const FacetOf facet = facet_of;
        const uint32_t* start = lists.start.data();
        const uint32_t* corners = lists.corners.get();
        uint8_t* marks = averaged.data();
        uint32_t normals = 0, lonely = 0;
        for (size_t i = begin + 1; i <= end; ++i) {
            const uint32_t first = start[i], last = start[i + 1];
            if (first == last) {
                ++lonely;
                continue;
            }
            const float* reference = facet(corners[first]);
            bool any = false;
            for (uint32_t j = first; j < last; ++j) {
                if (moxDot3(facet(corners[j]), reference) > threshold) {
                    marks[j] = 1;
                    any = true;
                } else {
                    ++normals;
                }
            }
            if (any) ++normals;
        }
        range_normals[r] = normals;
        range_lonely[r] = lonely;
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
    mox_parallel_ranges(vertex_count, ranges, [&](size_t r, size_t begin, size_t end) {
        const FacetOf facet = facet_of;
        const uint32_t* start = lists.start.data();
        const uint32_t* corners = lists.corners.get();
        const uint8_t* marks = averaged.data();
        float* normals = model->normals.data();
        MoxTriangle* triangles = model->triangles.data();
        uint32_t next = range_normals[r];
        for (size_t i = begin + 1; i <= end; ++i) {
            const uint32_t first = start[i], last = start[i + 1];
            if (first == last) continue;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            bool any = false;
            for (uint32_t j = first; j < last; ++j) {
                if (!marks[j]) continue;
                const float* f = facet(corners[j]);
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
                const uint32_t corner = corners[j];
                MoxTriangle& triangle = triangles[corner / 3];
                if (marks[j]) {
                    triangle.normal_index[corner % 3] = average;
                } else {
                    std::memcpy(normals + 3 * static_cast<size_t>(next), facet(corner), 3 * sizeof(float));
                    triangle.normal_index[corner % 3] = next++;
                }
            }
        }
    });
    model->normal_count = normal_count;
}
