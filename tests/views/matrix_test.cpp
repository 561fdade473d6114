// Matrix inversion and vector normalisation, on the cases that show the
// elimination's pivot rule and its failure, and on the eye's projection.
#include "views/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Matrix = std::vector<double>;  // 16 values, OpenGL's order

Matrix identity()
{
    Matrix m(16);
    load_identity_matrix(m.data());
    return m;
}

Matrix diagonal(double a, double b, double c, double d)
{
    Matrix m(16, 0.0);
    m[0] = a, m[5] = b, m[10] = c, m[15] = d;
    return m;
}

// a * b, both in OpenGL's column order.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r(16, 0.0);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[4 * col + row] += a[4 * k + row] * b[4 * col + k];
    return r;
}

// The point (x, y, z, 1) under m, divided by w.
std::vector<double> transform_point(const Matrix& m, double x, double y, double z)
{
    double out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// gluPerspective(60, 1, 0.5, 8) as OpenGL stores it.
Matrix projection_256()
{
    Matrix m(16, 0.0);
    const double f = 1.0 / std::tan(std::numbers::pi / 6.0);
    m[0] = f;
    m[5] = f;
    m[10] = (8.0 + 0.5) / (0.5 - 8.0);
    m[11] = -1.0;
    m[14] = 2.0 * 8.0 * 0.5 / (0.5 - 8.0);
    return m;
}

// A general invertible matrix with nothing special on its diagonal.
Matrix mixed()
{
    return {2, -1, 0, 3, 1, 4, -2, 0, 0.5, 0, 1, -1, 3, 2, 1, 5};
}

// The matrix of the pivot-rule case: 1, 3, 5, 2 at position 0 of the four groups.
Matrix pivot_case()
{
    return {1, 2, 0, 1, 3, 1, 1, 0, 5, 0, 2, 1, 2, 1, 1, 3};
}

void expect_near_matrix(const Matrix& actual, const Matrix& expected, double tolerance, const char* name)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << name << ", element " << i;
}

}  // namespace

TEST(LoadIdentityMatrix, OverwritesEveryElement)
{
    Matrix m(16, 7.0);
    load_identity_matrix(m.data());
    expect_near_matrix(m, diagonal(1, 1, 1, 1), 0.0, "identity");
}

TEST(InvertMatrix, InvertibleMatricesGiveTheirInverse)
{
    struct Case {
        const char* name;
        Matrix source;
        Matrix expected;  // empty: check only that source * result is the identity
    };
    const Case cases[] = {
        {"identity", identity(), identity()},
        {"diagonal", diagonal(2, 4, 8, 1), diagonal(0.5, 0.25, 0.125, 1)},
        {"pivot rule", pivot_case(), {}},
        {"mixed", mixed(), {}},
        {"projection 256 x 256", projection_256(), {}},
    };
    for (const Case& c : cases) {
        Matrix result(16, -99.0);
        const Matrix source_before = c.source;
        EXPECT_TRUE(invert_matrix(c.source.data(), result.data())) << c.name;
        EXPECT_EQ(c.source, source_before) << c.name << ": the source is read only";
        if (!c.expected.empty())
            expect_near_matrix(result, c.expected, 1e-15, c.name);
        expect_near_matrix(multiply(c.source, result), identity(), 1e-12, c.name);
        expect_near_matrix(multiply(result, c.source), identity(), 1e-12, c.name);
    }
}

TEST(InvertMatrix, SingularMatricesReportFailure)
{
    struct Case {
        const char* name;
        Matrix source;
    };
    Matrix repeated_group = mixed();
    for (int c = 0; c < 4; ++c)
        repeated_group[8 + c] = repeated_group[c];
    const Case cases[] = {
        {"all zero", Matrix(16, 0.0)},
        {"zero last diagonal", diagonal(1, 2, 3, 0)},
        {"two equal groups", repeated_group},
    };
    for (const Case& c : cases) {
        Matrix result(16);
        EXPECT_FALSE(invert_matrix(c.source.data(), result.data())) << c.name;
    }
}

TEST(InvertMatrix, AllZeroFailsAtTheFirstGroupLeavingTheIdentity)
{
    // The first pivot is already zero: nothing has been exchanged or divided.
    Matrix result(16, 5.0);
    const Matrix zero(16, 0.0);
    EXPECT_FALSE(invert_matrix(zero.data(), result.data()));
    expect_near_matrix(result, identity(), 0.0, "all zero");
}

TEST(InvertMatrix, PivotIsTheLastCandidateBeatingTheDiagonal)
{
    // Position 0 of the four groups holds 1, 3, 5, 2. Each candidate beats
    // the diagonal value 1, so the last one, group 3, becomes the pivot, not
    // group 2 with the largest value. Nothing else is non-zero, so step 1
    // meets a zero pivot and the destination shows the state after step 0.
    const Matrix source = {1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0};
    Matrix result(16);
    EXPECT_FALSE(invert_matrix(source.data(), result.data()));
    EXPECT_DOUBLE_EQ(result[0], 0.0);
    EXPECT_DOUBLE_EQ(result[3], 0.5);   // identity group 3, divided by the pivot 2
    EXPECT_DOUBLE_EQ(result[4 * 3 + 0], 1.0);   // identity group 0 moved down
    EXPECT_DOUBLE_EQ(result[4 * 3 + 3], -0.5);  // minus 1 x group 0
    EXPECT_DOUBLE_EQ(result[4 * 2 + 3], -2.5);  // group 2 (value 5) minus 5 x group 0
    EXPECT_DOUBLE_EQ(result[4 * 1 + 3], -1.5);  // group 1 (value 3) minus 3 x group 0
}

TEST(InvertMatrix, InverseProjectionMapsTheCubeOntoTheViewingVolume)
{
    Matrix inverse(16);
    ASSERT_TRUE(invert_matrix(projection_256().data(), inverse.data()));
    struct Corner {
        double x, y, z;
        double ex, ey, ez;
    };
    const Corner corners[] = {
        {1, 1, -1, 0.2886751, 0.2886751, -0.5},
        {-1, -1, -1, -0.2886751, -0.2886751, -0.5},
        {1, 1, 1, 4.6188022, 4.6188022, -8},
        {-1, 1, 1, -4.6188022, 4.6188022, -8},
    };
    for (const Corner& c : corners) {
        const std::vector<double> p = transform_point(inverse, c.x, c.y, c.z);
        EXPECT_NEAR(p[0], c.ex, 1e-6) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(p[1], c.ey, 1e-6) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(p[2], c.ez, 1e-6) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(NormalizeVector, ScalesToUnitLengthAndReturnsTheOldLength)
{
    struct Case {
        float v[3];
        float expected[3];
        double length;
    };
    const Case cases[] = {
        {{0, 0, -2}, {0, 0, -1}, 2.0},
        {{3, 4, 0}, {0.6f, 0.8f, 0}, 5.0},
        {{1, 1, 1}, {0.57735027f, 0.57735027f, 0.57735027f}, std::sqrt(3.0)},
        {{0.1f, 0, 0}, {1, 0, 0}, static_cast<double>(0.1f)},  // length not rounded to float
    };
    for (const Case& c : cases) {
        float v[3] = {c.v[0], c.v[1], c.v[2]};
        EXPECT_DOUBLE_EQ(normalize_vector(v), c.length);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i]) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}
