// The eye's matrices that the screen-space view captures, built by its own
// reshape routine in a real OpenGL context.
#include "args/cells.h"
#include "scene/scene.h"
#include "tests/e2e/harness.h"
#include "views/screen_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Values {
    float translate[3];
    float rotate[4];
    float scale[3];
};

void set_cells(const Values& v)
{
    for (int i = 0; i < 3; ++i)
        translate_args[i].value = v.translate[i];
    for (int i = 0; i < 4; ++i)
        rotate_args[i].value = v.rotate[i];
    for (int i = 0; i < 3; ++i)
        scale_args[i].value = v.scale[i];
}

// The point (x, y, z, 1) under a captured matrix (w stays 1 for a modelview).
std::vector<double> transform_point(const double m[16], double x, double y, double z)
{
    std::vector<double> out(4);
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return out;
}

class CapturedMatrices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { e2e::make_gl_window(64, 64); }
    void TearDown() override { rotate_first = false; }
};

}  // namespace

TEST_F(CapturedMatrices, ProjectionForSquareAndWideViews)
{
    struct Case {
        int width, height;
        double element0;
    };
    const Case cases[] = {{256, 256, 1.7320508}, {512, 256, 0.8660254}, {256, 512, 3.4641016}};
    for (const Case& c : cases) {
        on_screen_reshape(c.width, c.height);
        double expected[16] = {};
        expected[0] = c.element0;
        expected[5] = 1.7320508;
        expected[10] = -1.1333333;
        expected[11] = -1.0;
        expected[14] = -1.0666667;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection_matrix[i], expected[i], 1e-6) << c.width << " x " << c.height << ", element " << i;
    }
}

TEST_F(CapturedMatrices, ResetValuesLeaveOnlyTheCamera)
{
    reset_cell_values();
    on_screen_reshape(256, 256);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(modelview_matrix[i], i == 14 ? -2.0 : (i % 5 == 0 ? 1.0 : 0.0), 1e-12) << "element " << i;
}

TEST_F(CapturedMatrices, TransformOrderFollowsTheFlag)
{
    // Translate by (1, 0, 0), rotate 90 degrees about y.
    const Values turn_and_move = {{1, 0, 0}, {90, 0, 1, 0}, {1, 1, 1}};
    struct Case {
        bool rotate_first;
        double centre[3];  // where the model's centre lands in eye coordinates
        double x_axis[3];  // where the model's +x unit point lands
    };
    const Case cases[] = {
        // Turned about its own centre, then moved right of the look-at point.
        {false, {1, 0, -2}, {1, 0, -3}},
        // The move is turned too: 1 unit beyond the look-at point along -z.
        {true, {0, 0, -3}, {0, 0, -4}},
    };
    for (const Case& c : cases) {
        set_cells(turn_and_move);
        rotate_first = c.rotate_first;
        on_screen_reshape(256, 256);
        const std::vector<double> centre = transform_point(modelview_matrix, 0, 0, 0);
        const std::vector<double> x_axis = transform_point(modelview_matrix, 1, 0, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(centre[i], c.centre[i], 1e-6) << "rotate_first " << c.rotate_first << ", centre " << i;
            EXPECT_NEAR(x_axis[i], c.x_axis[i], 1e-6) << "rotate_first " << c.rotate_first << ", x axis " << i;
        }
    }
}

TEST_F(CapturedMatrices, ScaleComesLastAndIsPassedUnchanged)
{
    struct Case {
        Values values;
        double point[3];     // model point
        double expected[3];  // in eye coordinates
    };
    const Case cases[] = {
        // Scaled before it is moved: the translation is not scaled.
        {{{0.5f, 0, 0}, {0, 0, 1, 0}, {2, 3, 4}}, {1, 1, 1}, {2.5, 3, 2}},
        // Zero and negative factors flatten and mirror.
        {{{0, 0, 0}, {0, 0, 1, 0}, {0, -1, 1}}, {1, 1, 1}, {0, -1, -1}},
        // The scale stays in the model's own axes after a quarter turn about z.
        {{{0, 0, 0}, {90, 0, 0, 1}, {2, 1, 1}}, {1, 0, 0}, {0, 2, -2}},
    };
    for (const Case& c : cases) {
        set_cells(c.values);
        on_screen_reshape(256, 256);
        const std::vector<double> p = transform_point(modelview_matrix, c.point[0], c.point[1], c.point[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.expected[i], 1e-6) << "component " << i;
    }
}
