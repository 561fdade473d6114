// 4 x 4 matrices in OpenGL's order (16 doubles, column after column) and 3-vectors.
#pragma once

// Writes the identity into m.
void load_identity_matrix(double m[16]);

// Gauss-Jordan inversion of source into destination (distinct arrays).
// False when a zero pivot was met; destination is then no inverse.
bool invert_matrix(const double source[16], double destination[16]);

// Divides v (never the zero vector) by its length in place; returns the length it had.
double normalize_vector(float v[3]);

// Draws red x, y and z arrows of length 1 with yellow letters at 1.1,
// under the current modelview matrix. Leaves the colour yellow.
void draw_axis_triad();
