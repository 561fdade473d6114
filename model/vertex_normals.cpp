// Vertex normals: at each vertex, the facets within the crease angle of one
// reference facet are averaged into one normal; every other corner keeps a
// copy of its own facet normal.
//
// The corners of each vertex lie in one segment of a single array, built by
// counting, in list order: descending corner number 3t + k, so highest
// triangle first. A first pass over the vertices marks the averaged corners
// and counts the normals, so that the array is allocated once at its exact
// size. Large models are worked on in ranges of triangles and in blocks of
// vertices on several threads, with the same result.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "model/large_arrays.h"
#include "model/messages.h"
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
    std::unique_ptr<uint32_t[]> start;    // segment of vertex v: [start[v], start[v + 1])
    std::unique_ptr<uint32_t[]> corners;  // corner numbers 3t + k, each segment in list order
    uint32_t count = 0;                   // corners listed
    std::vector<uint32_t> block_start;    // the corners of block b: [block_start[b], block_start[b + 1])
};

// Vertices are listed in blocks of 2^block_shift: each corner is first put
// with the others of its vertex's block, where that block's segments will
// be, range of triangles by range; then each block is put in vertex order on
// its own (order_block). Neither step has two threads write one place, so no
// counter is shared.
constexpr int block_shift = 12;

size_t block_count(uint32_t vertex_count)
{
    return (size_t(vertex_count) >> block_shift) + 1;  // vertex v in block (v - 1) >> block_shift
}

// The vertices of block b: [first, end).
size_t block_first_vertex(size_t b)
{
    return (b << block_shift) + 1;
}
size_t block_end_vertex(size_t b, uint32_t vertex_count)
{
    return std::min((b + 1) << block_shift, size_t(vertex_count)) + 1;
}

// Runs task(b) for every block in order, each block a task of its own;
// but a model whose vertices make one range of a preparation step has all
// its blocks in one task, so that it is prepared in the calling thread
// alone, as the other steps do.
void for_each_block(uint32_t vertex_count, const std::function<void(size_t)>& task)
{
    const size_t blocks = block_count(vertex_count);
    const size_t runs = mox_range_count(vertex_count) == 1 ? 1 : blocks;
    mox_parallel_for(runs, [&](size_t r) {
        for (size_t b = mox_range_begin(blocks, runs, r); b < mox_range_begin(blocks, runs, r + 1); ++b)
            task(b);
    });
}

// Puts the corners of triangles [0, triangle_count) with the others of their
// vertex's block; the segments are left to order_block. A corner whose
// vertex number lies outside 1..vertex_count joins no list and gets normal
// number 0. Also tells whether triangle t still carries the facet number
// t + 1 that moxFaceNormals gave it.
CornerLists list_corners(MoxModel* model, uint32_t triangle_count, bool* numbered_in_order)
{
    const uint32_t vertex_count = model->vertex_count;
    MoxTriangle* triangles = model->triangles.data();
    auto valid = [vertex_count](uint32_t v) { return v >= 1 && v <= vertex_count; };
    const size_t blocks = block_count(vertex_count);
    const size_t ranges = mox_range_count(triangle_count);
    // The corners of range r in block b: counted, then where the next goes.
    std::vector<uint32_t> place(ranges * blocks, 0);
    std::vector<uint8_t> in_order(ranges, 1);
    mox_parallel_ranges(triangle_count, [&](size_t r, size_t begin, size_t end) {
        uint32_t* counts = place.data() + r * blocks;
        bool numbered = true;
        for (size_t t = begin; t < end; ++t) {
            numbered = numbered && triangles[t].facet_index == t + 1;
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t v = triangles[t].vertex_index[k];
                if (valid(v))
                    ++counts[(v - 1) >> block_shift];
                else
                    triangles[t].normal_index[k] = 0;
            }
        }
        in_order[r] = numbered;
    });
    *numbered_in_order = std::find(in_order.begin(), in_order.end(), 0) == in_order.end();
    CornerLists lists;
    lists.block_start.resize(blocks + 1);
    for (size_t b = 0; b < blocks; ++b) {
        lists.block_start[b] = lists.count;
        for (size_t r = 0; r < ranges; ++r) {
            const uint32_t counted = place[r * blocks + b];
            place[r * blocks + b] = lists.count;
            lists.count += counted;
        }
    }
    lists.block_start[blocks] = lists.count;
    lists.corners = mox_scratch_array<uint32_t>(lists.count);
    uint32_t* corners = lists.corners.get();
    // The segment starts: order_block writes those of its block's vertices.
    lists.start = mox_scratch_array<uint32_t>(static_cast<size_t>(vertex_count) + 2);
    lists.start[0] = 0;
    lists.start[size_t(vertex_count) + 1] = lists.count;
    mox_parallel_ranges(triangle_count, [&](size_t r, size_t begin, size_t end) {
        uint32_t* next = place.data() + r * blocks;
        for (size_t t = begin; t < end; ++t)
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t v = triangles[t].vertex_index[k];
                if (valid(v))
                    corners[next[(v - 1) >> block_shift]++] = static_cast<uint32_t>(3 * t + k);
            }
    });
    return lists;
}

// Puts block b's corners in vertex order: within its block, each vertex's
// corners go to the end of its segment, moving down. A block holds them in
// ascending corner number, so each segment comes out descending.
void order_block(CornerLists* lists, const MoxTriangle* triangles, uint32_t vertex_count, size_t b)
{
    uint32_t* start = lists->start.get();
    uint32_t* corners = lists->corners.get();
    const uint32_t first = lists->block_start[b], last = lists->block_start[b + 1];
    const std::vector<uint32_t> block(corners + first, corners + last);
    auto vertex_of = [triangles](uint32_t corner) { return triangles[corner / 3].vertex_index[corner % 3]; };
    std::fill(start + block_first_vertex(b), start + block_end_vertex(b, vertex_count), 0u);
    for (const uint32_t corner : block)
        ++start[vertex_of(corner)];
    uint32_t end = first;
    for (size_t v = block_first_vertex(b); v < block_end_vertex(b, vertex_count); ++v)
        start[v] = end += start[v];
    for (const uint32_t corner : block)
        corners[--start[vertex_of(corner)]] = corner;
}

// Where the facet normal of a corner is. moxFaceNormals numbers triangle
// t's facet t + 1; while every triangle still says so (in_order), the facet
// is found without reading the triangle.
struct FacetOf {
    const MoxArray<float>* facets;
    const float* base;
    const MoxTriangle* triangles;
    bool in_order;
    const float* operator()(uint32_t corner) const
    {
        if (in_order) return base + 3 * (static_cast<size_t>(corner / 3) + 1);
        return mox_slot(*facets, 3, triangles[corner / 3].facet_index);
    }
};

// First pass over the vertices of block b, once it is in vertex order:
// marks the corners averaged into each vertex's reference facet's normal and
// counts the normals they make. The last vertex's segment ends where the
// block does (the next block may still be being ordered).
uint32_t mark_averaged(const CornerLists& lists, const FacetOf& facet, float threshold, size_t b,
                       uint32_t vertex_count, uint8_t* marks)
{
    const uint32_t* start = lists.start.get();
    const uint32_t* corners = lists.corners.get();
    const size_t end = block_end_vertex(b, vertex_count);
    uint32_t normals = 0;
    for (size_t i = block_first_vertex(b); i < end; ++i) {
        const uint32_t first = start[i], last = i + 1 < end ? start[i + 1] : lists.block_start[b + 1];
        if (first == last) {
            mox_message(stderr, "moxVertexNormals(): vertex w/o a triangle\n");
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
    return normals;
}

// Second pass over the vertices of block b: the averaged normal of each
// vertex, then one copy for each corner that was not averaged, in list
// order, numbered from next. Each corner takes its own normal number, so a
// triangle that names the vertex at two or three corners numbers all of
// them.
void make_normals(MoxModel* model, float* normals, const CornerLists& lists, const FacetOf& facet,
                  const uint8_t* marks, size_t b, uint32_t next)
{
    const size_t end = block_end_vertex(b, model->vertex_count);
    const uint32_t* start = lists.start.get();
    const uint32_t* corners = lists.corners.get();
    MoxTriangle* triangles = model->triangles.data();
    for (size_t i = block_first_vertex(b); i < end; ++i) {
        const uint32_t first = start[i], last = start[i + 1];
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
            std::memcpy(normals + 3 * static_cast<size_t>(average), sum, sizeof sum);
        }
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
}

}  // namespace

void moxVertexNormals(MoxModel* model, float angle)
{
    if (model->facet_normals.empty()) {
        mox_message(stderr, "moxVertexNormals(): no facet normals, moxFaceNormals() must run first\n");
        return;
    }
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(angle) * static_cast<double>(3.1415927f) *
                                    0.005555555555555556));

    // The previous normals go first, so that old and new never coexist.
    MoxArray<float>().swap(model->normals);

    const uint32_t triangle_count = mox_slot_limit(model->triangles, model->triangle_count);
    const uint32_t vertex_count = model->vertex_count;
    bool numbered_in_order = false;
    CornerLists lists = list_corners(model, triangle_count, &numbered_in_order);
    const MoxArray<float>& facets = model->facet_normals;
    numbered_in_order = numbered_in_order && facets.size() / 3 > triangle_count;
    const FacetOf facet{&facets, facets.data(), model->triangles.data(), numbered_in_order};

    // Each block, once in vertex order, counts its normals; then numbers
    // them from where the blocks before it end, as one pass over every
    // vertex does.
    std::vector<uint32_t> block_first(block_count(vertex_count), 0);
    const std::unique_ptr<uint8_t[]> marks = mox_scratch_array<uint8_t>(lists.count);
    for_each_block(vertex_count, [&](size_t b) {
        order_block(&lists, model->triangles.data(), vertex_count, b);
        const uint32_t first = lists.block_start[b], last = lists.block_start[b + 1];
        std::memset(marks.get() + first, 0, last - first);
        block_first[b] = mark_averaged(lists, facet, threshold, b, vertex_count, marks.get());
    });
    uint32_t normal_count = 0;
    for (uint32_t& first : block_first) {
        const uint32_t normals = first;
        first = normal_count + 1;
        normal_count += normals;
    }

    // Each block writes its own normals, numbered from block_first[b].
    mox_size_unwritten(model->normals, 3 * (static_cast<size_t>(normal_count) + 1));
    float* normals = model->normals.data();
    std::fill_n(normals, 3, 0.0f);
    for_each_block(vertex_count, [&](size_t b) {
        make_normals(model, normals, lists, facet, marks.get(), b, block_first[b]);
    });
    model->normal_count = normal_count;
}
