// Matrix and vector helpers for the world-space view.
#include "views/matrix.h"

#include <GL/freeglut.h>

#include <cmath>

void load_identity_matrix(double m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Gauss-Jordan elimination over the four groups of four consecutive values.
// Inverting the transpose gives the transpose of the inverse, so working on
// OpenGL's column order directly yields the inverse in that same order.
bool invert_matrix(const double source[16], double destination[16])
{
    double t[4][4];
    load_identity_matrix(destination);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r][c] = source[4 * r + c];

    for (int i = 0; i < 4; ++i) {
        // Each candidate is compared with the diagonal value, not with the
        // best found so far: the last group that beats the diagonal wins.
        int p = i;
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(t[j][i]) > std::fabs(t[i][i]))
                p = j;
        if (p != i) {
            for (int c = 0; c < 4; ++c) {
                double swap = t[i][c];
                t[i][c] = t[p][c];
                t[p][c] = swap;
                swap = destination[4 * i + c];
                destination[4 * i + c] = destination[4 * p + c];
                destination[4 * p + c] = swap;
            }
        }
        if (t[i][i] == 0.0)
            return false;

        const double v = t[i][i];
        for (int c = 0; c < 4; ++c) {
            t[i][c] /= v;
            destination[4 * i + c] /= v;
        }
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const double f = t[j][i];
            for (int c = 0; c < 4; ++c) {
                t[j][c] -= f * t[i][c];
                destination[4 * j + c] -= f * destination[4 * i + c];
            }
        }
    }
    return true;
}

double normalize_vector(float v[3])
{
    const double x = v[0], y = v[1], z = v[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    v[0] = static_cast<float>(x / length);
    v[1] = static_cast<float>(y / length);
    v[2] = static_cast<float>(z / length);
    return length;
}

namespace {

// One arrow: a shaft of length 1 and two crossed barbs, as a line strip.
void draw_arrow(const float (&vertices)[8][3])
{
    glBegin(GL_LINE_STRIP);
    for (const float(&v)[3] : vertices)
        glVertex3f(v[0], v[1], v[2]);
    glEnd();
}

void draw_letter(float x, float y, float z, char letter)
{
    glRasterPos3f(x, y, z);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, letter);
}

}  // namespace

void draw_axis_triad()
{
    static const float x_arrow[8][3] = {{0, 0, 0},        {1, 0, 0},       {0.75f, 0.25f, 0},
                                        {0.75f, -0.25f, 0}, {1, 0, 0},      {0.75f, 0, 0.25f},
                                        {0.75f, 0, -0.25f}, {1, 0, 0}};
    static const float y_arrow[8][3] = {{0, 0, 0},        {0, 1, 0},       {0, 0.75f, 0.25f},
                                        {0, 0.75f, -0.25f}, {0, 1, 0},      {0.25f, 0.75f, 0},
                                        {-0.25f, 0.75f, 0}, {0, 1, 0}};
    static const float z_arrow[8][3] = {{0, 0, 0},        {0, 0, 1},       {0.25f, 0, 0.75f},
                                        {-0.25f, 0, 0.75f}, {0, 0, 1},      {0, 0.25f, 0.75f},
                                        {0, -0.25f, 0.75f}, {0, 0, 1}};
    glColor3ub(255, 0, 0);
    draw_arrow(x_arrow);
    draw_arrow(y_arrow);
    draw_arrow(z_arrow);

    glColor3ub(255, 255, 0);
    draw_letter(1.1f, 0, 0, 'x');
    draw_letter(0, 1.1f, 0, 'y');
    draw_letter(0, 0, 1.1f, 'z');
}
