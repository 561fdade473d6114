// The fixed-function pipeline's matrices.
#include "web/gl/matrix4.h"

#include <cmath>

Matrix4 identity_matrix4()
{
    Matrix4 r{};
    // In column order the diagonal lies five apart: 0, 5, 10 and 15.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Element (row, col) is at m[4 * col + row]. The product is built in a separate matrix, so a
// caller may assign it back to either operand.
Matrix4 multiply_matrix4(const Matrix4& a, const Matrix4& b)
{
    Matrix4 p;
    for (int row = 0; row < 4; ++row) {
        const float a0 = a.m[row], a1 = a.m[4 + row], a2 = a.m[8 + row], a3 = a.m[12 + row];
        for (int col = 0; col < 4; ++col) {
            const float* bc = &b.m[4 * col];
            p.m[4 * col + row] = a0 * bc[0] + a1 * bc[1] + a2 * bc[2] + a3 * bc[3];
        }
    }
    return p;
}

Matrix4 translation_matrix4(float x, float y, float z)
{
    Matrix4 r = identity_matrix4();
    // The fourth column is multiplied by w, so points with w = 1 move and directions with w = 0 do
    // not.
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix4 scaling_matrix4(float x, float y, float z)
{
    Matrix4 r = identity_matrix4();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix4 rotation_matrix4(float angle, float x, float y, float z)
{
    Matrix4 r = identity_matrix4();
    const float length = std::sqrt(x * x + y * y + z * z);
    // Returning here also keeps the divisions below from dividing by zero.
    if (length <= 1.0e-4f)
        return r;
    x /= length;
    y /= length;
    z /= length;
    const float radians = static_cast<float>(angle * 3.14159265358979323846 / 180.0);
    const float s = std::sin(radians), c = std::cos(radians), one_c = 1.0f - c;
    // The axis-angle formula, which needs the unit axis made above. For 90 degrees about z, s = 1
    // and c = 0 give m[1] = 1 and m[4] = -1, so (1, 0, 0) goes to (0, 1, 0).
    r.m[0] = one_c * x * x + c;
    r.m[4] = one_c * x * y - z * s;
    r.m[8] = one_c * z * x + y * s;
    r.m[1] = one_c * x * y + z * s;
    r.m[5] = one_c * y * y + c;
    r.m[9] = one_c * y * z - x * s;
    r.m[2] = one_c * z * x - y * s;
    r.m[6] = one_c * y * z + x * s;
    r.m[10] = one_c * z * z + c;
    return r;
}

// out must not be the same array as in, because each row reads all of in after earlier rows are
// written.
void transform_point4(const Matrix4& m, const float in[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + m.m[12 + row] * in[3];
}

void normal_matrix3(const Matrix4& m, float out[9])
{
    // a[row][col] of the upper left 3 x 3.
    double a[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            a[row][col] = m.m[4 * col + row];
    // The first row's cofactors come first because they also give the determinant.
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // Only a determinant of exactly zero counts as singular. The entries with i % 4 == 0 are the 3
    // x 3 diagonal: 0, 4 and 8.
    if (det == 0.0) {
        for (int i = 0; i < 9; ++i)
            out[i] = (i % 4 == 0) ? 1.0f : 0.0f;
        return;
    }
    // The inverse transpose is the cofactor matrix over the determinant.
    double cof[3][3];
    cof[0][0] = c00;
    cof[0][1] = c01;
    cof[0][2] = c02;
    cof[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    cof[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    cof[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    cof[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    cof[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    cof[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    // Stores column after column. A scaling by (2, 1, 1) has determinant 2 and cofactors 1, 2, 2
    // on the diagonal, giving 0.5, 1, 1.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[3 * col + row] = static_cast<float>(cof[row][col] / det);
}
