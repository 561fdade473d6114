// Unit-cube fitting, facet normals and the vector operations behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/mox.h"
#include "tests/model_prep/meshes.h"

using meshes::V3;

namespace {

struct FitCase {
    const char* name;
    std::vector<V3> positions;
    float factor;
    std::vector<V3> fitted;  // expected positions, vertex 1 first
};

// Slot 0 holds no vertex: a far-off value there must not widen the box.
constexpr float slot0[3] = {1000, -1000, 1000};

std::unique_ptr<MoxModel> model_of(const std::vector<V3>& positions)
{
    auto model = meshes::make({});
    model->vertices.assign(slot0, slot0 + 3);
    model->vertex_count = static_cast<uint32_t>(positions.size());
    for (const V3& p : positions) model->vertices.insert(model->vertices.end(), {p.x, p.y, p.z});
    return model;
}

TEST(FitUnitCube, CentresAndScalesByTheSumOfAbsoluteBounds)
{
    const FitCase cases[] = {
        // Box (2,0,0)..(4,1,1): extents 6, 1, 1 (|max| + |min|, not max - min),
        // centre (3, .5, .5), factor 1/3. Vertex 1 lies inside the box.
        {"off_origin", {{3, 0.5f, 0.5f}, {2, 0, 0}, {4, 1, 1}}, 1.0f / 3,
         {{0, 0, 0}, {-1.0f / 3, -1.0f / 6, -1.0f / 6}, {1.0f / 3, 1.0f / 6, 1.0f / 6}}},
        // Box (-1,-2,-3)..(3,2,1): extents 4, 4, 4, centre (1, 0, -1), factor .5.
        {"straddling", {{0, 0, 0}, {-1, -2, 1}, {3, 2, -3}}, 0.5f,
         {{-0.5f, 0, 0.5f}, {-1, -1, 1}, {1, 1, -1}}},
        // All at one point: extents twice the coordinates, all end at the origin.
        {"coincident", {{2, -3, 5}, {2, -3, 5}}, 0.2f, {{0, 0, 0}, {0, 0, 0}}},
        // The factor 2/3 is applied at double precision: with it rounded to
        // float first, vertex 3's x would come out as 0.69486749.
        {"double_factor", {{-1.5f, 0, 0}, {1.5f, 0, 0}, {1.0423011779785156f, 0, 0}}, 2.0f / 3,
         {{-1, 0, 0}, {1, 0, 0}, {0.6948674321174622f, 0, 0}}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = model_of(c.positions);
        EXPECT_FLOAT_EQ(moxFitUnitCube(model.get()), c.factor);
        ASSERT_EQ(model->vertices.size(), 3 * (c.positions.size() + 1));
        EXPECT_EQ(MoxArray<float>(model->vertices.begin(), model->vertices.begin() + 3),
                  MoxArray<float>(slot0, slot0 + 3));
        for (size_t k = 0; k < c.fitted.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const float* p = meshes::at(model->vertices, static_cast<uint32_t>(k + 1));
            EXPECT_FLOAT_EQ(p[0], c.fitted[k].x);
            EXPECT_FLOAT_EQ(p[1], c.fitted[k].y);
            EXPECT_FLOAT_EQ(p[2], c.fitted[k].z);
        }
    }
    auto model = model_of({{-1.5f, 0, 0}, {1.5f, 0, 0}, {1.0423011779785156f, 0, 0}});
    moxFitUnitCube(model.get());
    EXPECT_EQ(model->vertices[9], 0.6948674321174622f);  // exactly, not merely close
}

TEST(FitUnitCube, LeavesAModelWithNothingToScaleUnchanged)
{
    auto empty = model_of({});
    moxFitUnitCube(empty.get());
    EXPECT_EQ(empty->vertices, MoxArray<float>(slot0, slot0 + 3));

    auto at_origin = model_of({{0, 0, 0}, {0, 0, 0}});
    const MoxArray<float> before = at_origin->vertices;
    moxFitUnitCube(at_origin.get());
    EXPECT_EQ(at_origin->vertices, before);
}

TEST(FaceNormals, FollowTheRightHandRuleOverCornerOrder)
{
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}},
                              {{1, 2, 3}, {1, 3, 2}, {1, 2, 4}, {3, 1, 4}});
    moxFaceNormals(model.get());
    ASSERT_EQ(model->facet_normal_count, 4u);
    ASSERT_EQ(model->facet_normals.size(), 3u * 5);
    const float expected[4][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}};
    for (uint32_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(model->triangles[t].facet_index, t + 1);
        const float* n = meshes::at(model->facet_normals, t + 1);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(n[a], expected[t][a]);
    }
}

TEST(FaceNormals, RecomputeFromScratchOnEveryCall)
{
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    moxFaceNormals(model.get());
    const MoxArray<float> first = model->facet_normals;
    moxFaceNormals(model.get());
    EXPECT_EQ(model->facet_normals, first);

    model->vertices[3 * 3 + 1] = -1;  // vertex 3 to (0, -1, 0): the facing flips
    moxFaceNormals(model.get());
    ASSERT_EQ(model->facet_normals.size(), 6u);
    EXPECT_EQ(model->facet_normals[5], -1.0f);

    auto bare = meshes::make({{0, 0, 0}});
    moxFaceNormals(bare.get());
    EXPECT_EQ(bare->facet_normal_count, 0u);
    EXPECT_EQ(bare->facet_normals.size(), 3u);  // slot 0 only
}

TEST(FaceNormals, DegenerateTriangleGetsNaN)
{
    // Coincident corners and collinear corners: a zero cross product.
    auto model = meshes::make({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{1, 1, 2}, {1, 2, 3}});
    moxFaceNormals(model.get());
    for (uint32_t slot = 1; slot <= 2; ++slot)
        for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isnan(meshes::at(model->facet_normals, slot)[a]));
}

TEST(VectorOps, CrossAndNormalizeRoundOnlyWhenStoring)
{
    // (1 + 2^-13)(1 - 2^-13) - 1 is -2^-26 at double precision but 0 in float.
    const float e = std::ldexp(1.0f, -13);
    const float a[3] = {0, 1 + e, 1}, b[3] = {0, 1, 1 - e};
    float r[3];
    moxCross3(a, b, r);
    EXPECT_EQ(r[0], -std::ldexp(1.0f, -26));
    EXPECT_EQ(r[1], 0.0f);
    EXPECT_EQ(r[2], 0.0f);

    float v[3] = {3, 0, -4};
    moxNormalize3(v);
    EXPECT_EQ(v[0], 0.6f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], -0.8f);

    // (1 + 2^-13)^2 needs 27 bits: the dot product keeps them.
    const float c[3] = {1 + e, 0, 0};
    EXPECT_EQ(moxDot3(c, c), 1 + std::ldexp(1.0, -12) + std::ldexp(1.0, -26));
    EXPECT_EQ(moxAbsOf(-2.5f), 2.5f);
    EXPECT_EQ(moxMaxOf(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(moxMaxOf(2.0f, std::numeric_limits<float>::quiet_NaN()), 2.0f);
}

}  // namespace
