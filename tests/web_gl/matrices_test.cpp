// The matrix calls and GLU against OpenGL's and GLU's formulas, read back
// with glGetDoublev; the two stacks, their limits and their errors.
#include "tests/web_gl/recorded_gl.h"

#include <GL/glu.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using WebGlMatrices = GlTest;

// Makes matrix and GLU calls and compares the matrices read back with ones worked out here in
// doubles, within near_matrix's tolerance. Matrices are stored by columns, so row r of column c is
// element 4 * c + r, and product(a, b) applies b to a vertex first, as the later GL call does. A
// CallsCase pairs calls with the matrix they should contribute; the loop running it loads the
// starting matrix and, for the GLU cases, multiplies that start onto the expected one. Matrix
// mode, stacks and the pending error carry over between cases, so loops reset or read them.
struct CallsCase {
    const char* name;
    std::function<void()> calls;  // made on an identity modelview matrix
    Matrix expected;
    GLenum error = GL_NO_ERROR;
};

// gluPerspective's matrix as its manual page gives it: f = cot(fovy / 2).
Matrix perspective(double fovy, double aspect, double near, double far)
{
    // The angle is halved and turned from degrees into radians: a fovy of 90 gives tan 45 = 1, so
    // f = 1.
    const double f = 1 / std::tan(fovy / 2 * std::numbers::pi / 180);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    // With near 1 and far 10 this is -11/9 and m[14] is -20/9: z = -1 gives -1 and z = -10 gives
    // 10, which divided by w = 10 is 1.
    m[10] = (far + near) / (near - far);
    // Puts -z into w, so that the division by w shrinks what is farther away.
    m[11] = -1;
    m[14] = 2 * far * near / (near - far);
    return m;
}

// gluLookAt's matrix as its manual page gives it: F = centre - eye,
// f = F / |F|, s = f x UP', u = s' x f, M's rows s', u and -f (s' the unit
// s: the page's M, read with s itself, would scale x wherever the up vector
// is not at right angles to F, and GLU normalises it), then a translation
// by -eye.
Matrix look_at(std::array<double, 3> eye, std::array<double, 3> centre, std::array<double, 3> up)
{
    auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto unit = [](std::array<double, 3> a) {
        // Divides by the length, so the eye and centre must differ and the up vector must not lie
        // along the line of sight.
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    const auto f = unit({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    const auto s = unit(cross(f, unit(up)));
    // Already of unit length, because s and f are unit vectors at right angles.
    const auto u = cross(s, f);
    Matrix m = identity();
    for (int col = 0; col < 3; ++col) {
        m[4 * col + 0] = s[col];
        m[4 * col + 1] = u[col];
        m[4 * col + 2] = -f[col];
    }
    // The translation stands on the right, so the eye moves to the origin before the axes are
    // turned. For the eye (0, 0, 2) looking at the origin the axes stay as they are and the result
    // is a translation by -2 in z.
    return product(m, translation(-eye[0], -eye[1], -eye[2]));
}

// glOrtho's matrix with near -1 and far 1.
Matrix ortho_2d(double left, double right, double bottom, double top)
{
    Matrix m = identity();
    // For 0 to 200 this is 0.01 and m[12] is -1, so x = 200 lands on 2 - 1 = 1. Bottom 10 and top
    // 2 give m[5] = -0.25, an image upside down.
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -1;
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    return m;
}

// Column by column: the 0.5 adds half of y to x, and the last four values translate by (3, -2, 1).
const GLdouble shear[16] = {1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 3, -2, 1, 1};

TEST_F(WebGlMatrices, ModellingCallsMultiplyTheCurrentMatrixOnTheRight)
{
    const CallsCase cases[] = {
        {"translate", [] { glTranslatef(1, -2, 3.5f); }, translation(1, -2, 3.5)},
        {"translated", [] { glTranslated(0.25, 0, -4); }, translation(0.25, 0, -4)},
        {"scale", [] { glScalef(2, -1, 0.5f); }, scaling(2, -1, 0.5)},
        {"rotate about z", [] { glRotatef(90, 0, 0, 1); }, rotation(90, 0, 0, 1)},
        {"rotate about a slanted axis", [] { glRotatef(-37, 1, 2, -2); }, rotation(-37, 1, 2, -2)},
        // The axis need not be of unit length: (0, 3, 0) is the y axis.
        {"rotate about a long axis", [] { glRotatef(30, 0, 3, 0); }, rotation(30, 0, 1, 0)},
        {"rotate about no axis", [] { glRotatef(45, 0, 0, 0); }, identity()},
        {"rotate about an axis shorter than 1e-4", [] { glRotatef(45, 5e-5f, 0, 0); }, identity()},
        {"translate, rotate, scale",
         [] {
             glTranslatef(1, 2, 3);
             glRotatef(60, 1, 1, 0);
             glScalef(2, 3, 4);
         },
         product(product(translation(1, 2, 3), rotation(60, 1, 1, 0)), scaling(2, 3, 4))},
        {"rotate, then translate",
         [] {
             // The translation happens along the turned axes: the origin ends at (0, 0, -1), not
             // at (1, 0, 0).
             glRotatef(90, 0, 1, 0);
             glTranslatef(1, 0, 0);
         },
         product(rotation(90, 0, 1, 0), translation(1, 0, 0))},
        {"mult matrix after a translation",
         [] {
             glTranslatef(1, 0, 0);
             glMultMatrixd(shear);
         },
         product(translation(1, 0, 0), Matrix{1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 3, -2, 1, 1})},
        {"mult matrix in floats",
         [] {
             // A quarter turn about z, x going to y and y to -x. After the scaling the second
             // column is (-2, 0); the opposite order would give (-1, 0).
             const GLfloat m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             glScalef(2, 1, 1);
             glMultMatrixf(m);
         },
         product(scaling(2, 1, 1), rotation(90, 0, 0, 1))},
        {"load identity", [] {
             glTranslatef(5, 5, 5);
             glLoadIdentity();
         },
         identity()},
    };
    for (const CallsCase& c : cases) {
        SCOPED_TRACE(c.name);
        glLoadIdentity();
        c.calls();
        EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), c.expected));
        EXPECT_TRUE(near_matrix(gl_matrix(GL_PROJECTION_MATRIX), identity())) << "the projection changed";
    }
}

TEST_F(WebGlMatrices, GluMultipliesItsMatrixOntoTheCurrentOne)
{
    // The same translation as the loop makes by glTranslatef. Starting from something other than
    // the identity shows whether GLU multiplies or replaces the matrix.
    const Matrix before = translation(0.5, -1, 2);
    const CallsCase cases[] = {
        {"perspective 60, 1.5", [] { gluPerspective(60, 1.5, 0.01, 256); }, perspective(60, 1.5, 0.01, 256)},
        {"perspective 90, 0.5", [] { gluPerspective(90, 0.5, 1, 10); }, perspective(90, 0.5, 1, 10)},
        {"the program's eye", [] { gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0); }, look_at({0, 0, 2}, {0, 0, 0}, {0, 1, 0})},
        {"an eye off the axes, up long and slanted",
         [] { gluLookAt(1, 2, 3, -1, 0.5, 0, 0.5, 3, 1); },
         look_at({1, 2, 3}, {-1, 0.5, 0}, {0.5, 3, 1})},
        {"ortho 2D of a window", [] { gluOrtho2D(0, 200, 0, 100); }, ortho_2d(0, 200, 0, 100)},
        {"ortho 2D, off centre", [] { gluOrtho2D(-3, 5, 10, 2); }, ortho_2d(-3, 5, 10, 2)},
        // Degenerate volumes leave the matrix as it was; glOrtho's is an error.
        {"perspective with near = far", [] { gluPerspective(60, 1, 2, 2); }, identity()},
        {"ortho 2D of no width", [] { gluOrtho2D(1, 1, 0, 1); }, identity(), GL_INVALID_VALUE},
    };
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        for (const CallsCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == GL_PROJECTION ? " on the projection" : " on the modelview"));
            glMatrixMode(mode);
            glLoadIdentity();
            glTranslatef(0.5f, -1, 2);
            c.calls();
            EXPECT_TRUE(near_matrix(gl_matrix(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX),
                                    product(before, c.expected)));
            // Reading the error also clears it, so the case of no width does not spill into the
            // next one.
            EXPECT_EQ(glGetError(), c.error);
        }
    }
}

TEST_F(WebGlMatrices, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    gluLookAt(1, 2, 3, -1, 0.5, 0, 0.5, 3, 1);
    const Matrix m = gl_matrix(GL_MODELVIEW_MATRIX);
    // Checks properties of the result without look_at(). Points go in with w = 1; the up vector is
    // a direction, so its w = 0 keeps the translation out.
    const auto eye = transform(m, 1, 2, 3, 1);
    const auto centre = transform(m, -1, 0.5, 0, 1);
    const auto up = transform(m, 0.5, 3, 1, 0);
    EXPECT_NEAR(std::hypot(eye[0], eye[1], eye[2]), 0, 1e-5);
    // Centre minus eye is (-2, -1.5, -3), whose squares are summed here: about 3.905.
    const double distance = std::sqrt(4 + 2.25 + 9);
    EXPECT_NEAR(centre[0], 0, 1e-5);
    EXPECT_NEAR(centre[1], 0, 1e-5);
    EXPECT_NEAR(centre[2], -distance, 1e-5);
    EXPECT_NEAR(up[0], 0, 1e-5) << "up leans sideways";
    // Up may lean towards or away from the viewer, so its z is left unchecked and y need only be
    // positive.
    EXPECT_GT(up[1], 0) << "up points down";
}

TEST_F(WebGlMatrices, EachModeHasItsOwnMatrixAndStack)
{
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60, 1, 1, 10);
    glPushMatrix();
    glTranslatef(0, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glScalef(2, 2, 2);
    glPushMatrix();
    glRotatef(10, 0, 0, 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // The current mode is the modelview, so this pop must bring back its scaling and leave the
    // projection's extra translation in place.
    glPopMatrix();
    EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), scaling(2, 2, 2)));
    EXPECT_TRUE(near_matrix(gl_matrix(GL_PROJECTION_MATRIX),
                            product(perspective(60, 1, 1, 10), translation(0, 0, -1))));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    EXPECT_TRUE(near_matrix(gl_matrix(GL_PROJECTION_MATRIX), perspective(60, 1, 1, 10)));
    EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), scaling(2, 2, 2)));
}

TEST_F(WebGlMatrices, StacksHold32MatricesAndReportOverflowAndUnderflow)
{
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        SCOPED_TRACE(mode == GL_MODELVIEW ? "modelview" : "projection");
        const GLenum pname = mode == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX;
        glMatrixMode(mode);
        glLoadIdentity();
        // The stack starts with one matrix, so 31 pushes fill it to 32, and the translations add
        // up to 31 in x.
        for (int depth = 2; depth <= 32; ++depth) {
            glPushMatrix();
            glTranslatef(1, 0, 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The refused push must leave the top matrix as it was, at 31.
        glPushMatrix();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_OVERFLOW));
        EXPECT_TRUE(near_matrix(gl_matrix(pname), translation(31, 0, 0)));
        // 31 pops return to the single identity matrix the loop started from; one more is refused
        // and that matrix stays.
        for (int depth = 32; depth >= 2; --depth)
            glPopMatrix();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(near_matrix(gl_matrix(pname), identity()));
        glPopMatrix();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
        EXPECT_TRUE(near_matrix(gl_matrix(pname), identity())) << "the last matrix went";
    }
}

TEST_F(WebGlMatrices, TheFirstErrorIsKeptUntilRead)
{
    glPopMatrix();
    // A negative width is an error as well, but the underflow is still unread, so this one is
    // dropped and the second glGetError finds nothing.
    glViewport(0, 0, -1, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGlMatrices, MatrixCallsBetweenBeginAndEndAreInvalidOperations)
{
    // Not the identity, so that a glLoadIdentity wrongly carried out would show in the check after
    // the loop.
    glTranslatef(1, 0, 0);
    const std::function<void()> calls[] = {
        [] { glPushMatrix(); }, [] { glPopMatrix(); },          [] { glLoadIdentity(); },
        [] { glTranslatef(1, 1, 1); }, [] { glMatrixMode(GL_PROJECTION); },
        [] {
            GLdouble m[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, m);
        },
    };
    for (const auto& call : calls) {
        glBegin(GL_TRIANGLES);
        call();
        // The error is read after glEnd, as glGetError would itself be an invalid operation before
        // it.
        glEnd();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    }
    EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), translation(1, 0, 0)));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(WebGlMatrices, ViewportStartsAsTheCanvasAndIsQueried)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, width, height}));
    glViewport(10, 20, 30, 40);
    // A refused call changes nothing, not even the valid width of 5: the viewport stays at the 10,
    // 20, 30, 40 set before.
    glViewport(0, 0, 5, -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 30, 40}));
}

}  // namespace
