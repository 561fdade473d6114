// Every sample model reads through the model library without a single
// diagnostic and is a model worth showing: enough triangles to look round,
// few enough to redraw at once, its own groups and materials, and a
// bounding box that fills the unit cube.
#include "tests/samples/sample_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

class SampleModel : public testing::TestWithParam<ModelEntry> {};

TEST_P(SampleModel, LoadsWithoutDiagnosticsAndWithSensibleCounts)
{
    std::string printed;
    std::unique_ptr<MoxModel> model = load_prepared(GetParam().path, printed);
    ASSERT_TRUE(model) << printed;
    EXPECT_EQ(printed, "");

    EXPECT_GE(model->triangle_count, 1000u);
    EXPECT_LE(model->triangle_count, 150000u);
    EXPECT_GT(model->texcoord_count, 0u);  // the file carries vt statements

    // Groups: at least three hold triangles, each drawn with a material of
    // the model's own library (not the built-in "default").
    int filled = 0;
    std::set<uint32_t> used;
    for (const MoxGroup* g = model->groups.get(); g; g = g->next.get()) {
        if (g->triangle_count == 0)
            continue;
        ++filled;
        EXPECT_GE(g->material_index, 1u) << "group '" << g->name << "' has no material of its own";
        used.insert(g->material_index);
    }
    EXPECT_GE(filled, 3);
    EXPECT_GE(used.size(), 2u);
    EXPECT_GE(model->material_count, 3u);  // "default" and at least two of its own
}

TEST_P(SampleModel, FillsTheUnitCubeWithFiniteNormals)
{
    std::string printed;
    std::unique_ptr<MoxModel> model = load_prepared(GetParam().path, printed);
    ASSERT_TRUE(model);
    // The box straddles the origin on every axis, so fitting scales the
    // longest axis to exactly -1..1 and the model is drawn at full size.
    float largest = 0;
    for (uint32_t k = 1; k <= model->vertex_count; ++k)
        for (int a = 0; a < 3; ++a)
            largest = std::fmax(largest, std::fabs(model->vertices[3 * k + a]));
    EXPECT_NEAR(largest, 1.0f, 1e-4);
    // No degenerate triangle: every facet normal is a unit vector.
    for (uint32_t k = 1; k <= model->facet_normal_count; ++k) {
        const float* n = &model->facet_normals[3 * k];
        ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-3) << "triangle " << k - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, SampleModel, testing::ValuesIn(model_table), sample_test_name);
