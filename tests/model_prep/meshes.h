// Small hand-built models for the preparation and drawing tests: positions
// and triangles are filled in directly, without the OBJ reader.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/mox.h"

namespace meshes {

struct V3 {
    float x, y, z;
};

struct Tri {
    uint32_t a, b, c;
};

// A model with the given positions (vertex 1 first) and triangles, all in
// one group "default"; normal, texture and facet arrays absent.
inline std::unique_ptr<MoxModel> make(std::initializer_list<V3> positions, std::initializer_list<Tri> tris = {})
{
    auto model = std::make_unique<MoxModel>();
    model->vertex_count = static_cast<uint32_t>(positions.size());
    model->vertices.assign(3, 0.0f);
    for (const V3& p : positions) model->vertices.insert(model->vertices.end(), {p.x, p.y, p.z});
    auto group = std::make_unique<MoxGroup>();
    group->name = "default";
    for (const Tri& t : tris) {
        MoxTriangle triangle{};
        triangle.vertex_index[0] = t.a;
        triangle.vertex_index[1] = t.b;
        triangle.vertex_index[2] = t.c;
        group->triangle_list.push_back(static_cast<uint32_t>(model->triangles.size()));
        model->triangles.push_back(triangle);
    }
    model->triangle_count = static_cast<uint32_t>(model->triangles.size());
    group->triangle_count = model->triangle_count;
    model->groups = std::move(group);
    model->group_count = 1;
    return model;
}

// The axis-aligned cube from -1 to 1: vertices 1..4 at z = -1 and 5..8 at
// z = 1, counter-clockwise seen from -z; each face is split along the
// diagonal from its first corner, corners counter-clockwise seen from outside.
inline std::unique_ptr<MoxModel> cube()
{
    return make({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                 {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                {{1, 4, 3}, {1, 3, 2},    // z = -1
                 {5, 6, 7}, {5, 7, 8},    // z = +1
                 {1, 2, 6}, {1, 6, 5},    // y = -1
                 {4, 8, 7}, {4, 7, 3},    // y = +1
                 {1, 5, 8}, {1, 8, 4},    // x = -1
                 {2, 3, 7}, {2, 7, 6}});  // x = +1
}

inline const float* at(const MoxArray<float>& array, uint32_t slot) { return array.data() + 3 * size_t{slot}; }

inline bool same_bits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

}  // namespace meshes
