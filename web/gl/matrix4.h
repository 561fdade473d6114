// 4 x 4 matrices as OpenGL keeps them: 16 floats, column after column, and
// the products, transforms and inverse the fixed-function pipeline needs.
// Single precision throughout, as the matrix stacks of OpenGL 1.x are.
#pragma once

struct Matrix4 {
    float m[16];
};

Matrix4 identity_matrix4();
// a * b: b is applied first, as glMultMatrix multiplies on the right.
Matrix4 multiply_matrix4(const Matrix4& a, const Matrix4& b);
Matrix4 translation_matrix4(float x, float y, float z);
Matrix4 scaling_matrix4(float x, float y, float z);
// The rotation of glRotatef: angle in degrees about the axis (x, y, z),
// which need not be of unit length. An axis shorter than 1e-4 is no axis:
// the result is then the identity.
Matrix4 rotation_matrix4(float angle, float x, float y, float z);
// m * (x, y, z, w).
void transform_point4(const Matrix4& m, const float in[4], float out[4]);
// The matrix that takes object normals to eye normals: the inverse
// transpose of m's upper left 3 x 3, column after column. Where that part
// cannot be inverted the normals are taken as they are (the identity).
void normal_matrix3(const Matrix4& m, float out[9]);
