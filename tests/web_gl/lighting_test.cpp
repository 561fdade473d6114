// What a lit draw hands the device: the light as glLightfv placed it (its
// position through the modelview matrix of that moment), the materials,
// colour material, GL_NORMALIZE and the normal matrix, OpenGL's defaults
// where nothing was given.
#include "tests/web_gl/recorded_gl.h"

#include <functional>
#include <vector>

namespace {

// Copies four floats into a vector so that EXPECT_EQ compares the values and not the addresses.
// The pointer must have four floats behind it.
std::vector<float> four(const float* v)
{
    return std::vector<float>(v, v + 4);
}

// lit(): a triangle drawn now with lighting on, and the draw it made.
class WebGlLighting : public GlTest {
protected:
    // Leaves GL_LIGHTING on, so a test that wants an unlit draw afterwards has to turn it off. The
    // result refers to the recorded draw itself: finish reading it before drawing again, as a new
    // draw may move the records.
    const DeviceDraw& lit()
    {
        glEnable(GL_LIGHTING);
        draw_triangle();
        return draws().back().draw;
    }
};

TEST_F(WebGlLighting, NothingGivenIsOpenGLsDefaults)
{
    const DeviceDraw& d = lit();
    EXPECT_EQ(d.shading, DEVICE_LIT);
    // Off because lit() enables lighting as a whole but not GL_LIGHT0. The light's values are
    // handed over all the same, and the checks below read them.
    EXPECT_FALSE(d.light0);
    EXPECT_FALSE(d.normalize);
    EXPECT_FALSE(d.color_material);
    EXPECT_EQ(four(d.light_position), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(four(d.light_ambient), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(four(d.light_diffuse), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(four(d.light_specular), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(four(d.scene_ambient), (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(four(d.material_ambient), (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(four(d.material_diffuse), (std::vector<float>{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(four(d.material_specular), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(four(d.material_emission), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(d.shininess, 0);
}

// The seven colours all differ, so a value that lands in the wrong field of the draw fails a
// check.
TEST_F(WebGlLighting, GivenLightAndMaterialsReachTheDraw)
{
    const GLfloat la[4] = {0.1f, 0.2f, 0.3f, 1}, ld[4] = {0.9f, 0.8f, 0.7f, 1}, ls[4] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat ma[4] = {0.4f, 0.3f, 0.2f, 1}, md[4] = {0.6f, 0.5f, 0.4f, 0.5f}, ms[4] = {1, 1, 0, 1},
                  me[4] = {0.05f, 0, 0.1f, 1};
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, la);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, ld);
    glLightfv(GL_LIGHT0, GL_SPECULAR, ls);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ma);
    // GL_FRONT alone has to reach the same material fields as GL_FRONT_AND_BACK does in the other
    // calls.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, md);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, ms);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, me);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
    const DeviceDraw& d = lit();
    EXPECT_TRUE(d.light0);
    EXPECT_TRUE(d.normalize);
    EXPECT_EQ(four(d.light_ambient), four(la));
    EXPECT_EQ(four(d.light_diffuse), four(ld));
    EXPECT_EQ(four(d.light_specular), four(ls));
    EXPECT_EQ(four(d.material_ambient), four(ma));
    EXPECT_EQ(four(d.material_diffuse), four(md));
    EXPECT_EQ(four(d.material_specular), four(ms));
    EXPECT_EQ(four(d.material_emission), four(me));
    EXPECT_EQ(d.shininess, 128);

    // The specular colour differs from both earlier values, so this passes only if ambient and
    // diffuse are both replaced.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ms);
    const DeviceDraw& both = lit();
    EXPECT_EQ(four(both.material_ambient), four(ms));
    EXPECT_EQ(four(both.material_diffuse), four(ms));

    glDisable(GL_LIGHTING);
    draw_triangle();
    EXPECT_EQ(draws().back().draw.shading, DEVICE_COLOR);
}

TEST_F(WebGlLighting, TheLightsPositionIsTakenThroughTheModelviewOfItsGlLightfv)
{
    struct Case {
        const char* name;
        std::function<void()> modelview;
        std::array<float, 4> given, eye;
    };
    // The fourth element decides whether a translation counts. With 1 the point (1, 2, 3) moves by
    // 10 in x to (11, 2, 3); with 0 the direction stays. A quarter turn about y takes +z to +x.
    // The scaled direction is expected at length 2, so it must not be normalised before it is
    // handed over.
    const Case cases[] = {
        {"identity", [] {}, {0, 0, 1, 0}, {0, 0, 1, 0}},
        {"a quarter turn about y", [] { glRotatef(90, 0, 1, 0); }, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {"a direction is not moved", [] { glTranslatef(10, 0, 0); }, {0, 0, 1, 0}, {0, 0, 1, 0}},
        {"a point is", [] { glTranslatef(10, 0, 0); }, {1, 2, 3, 1}, {11, 2, 3, 1}},
        // The shader makes a direction's length 1.
        {"scaled", [] { glScalef(2, 2, 2); }, {0, 0, 1, 0}, {0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Matrix calls multiply onto the current matrix, so without this a row would start from
        // the 30 degree turn the row before left behind.
        glLoadIdentity();
        c.modelview();
        glLightfv(GL_LIGHT0, GL_POSITION, c.given.data());
        // Later matrices move the light no more.
        glLoadIdentity();
        // If the position were transformed at the draw instead, this turn would show: the identity
        // row would give about (0, -0.5, 0.866, 0).
        glRotatef(30, 1, 0, 0);
        const DeviceDraw& d = lit();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(d.light_position[i], c.eye[i], 1e-6) << "element " << i;
    }
}

TEST_F(WebGlLighting, TheNormalMatrixIsTheInverseTransposeOfTheModelviews3x3)
{
    struct Case {
        const char* name;
        std::function<void()> modelview;
        std::array<float, 9> expected;  // column after column
    };
    // A scale of (2, 0.5, 4) gives the reciprocals (0.5, 2, 0.25). The flattening scale has
    // determinant 0, and the identity is expected in its place.
    const Case cases[] = {
        {"identity", [] {}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"a translation changes no normal", [] { glTranslatef(3, 4, 5); }, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"a rotation is its own inverse transpose", [] { glRotatef(90, 0, 0, 1); }, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {"a scale's inverse", [] { glScalef(2, 0.5f, 4); }, {0.5f, 0, 0, 0, 2, 0, 0, 0, 0.25f}},
        {"a shear's inverse transpose",
         [] {
             // Columns come first, so the 2 is in row 0, column 1, and x becomes x + 2y. The
             // inverse has -2 there, and transposing moves it to row 1, column 0, which is element
             // 1 of the expected nine.
             const GLfloat shear[16] = {1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             glMultMatrixf(shear);
         },
         {1, -2, 0, 0, 1, 0, 0, 0, 1}},
        // Where the 3 x 3 has no inverse the normals are taken as they are.
        {"a flattening scale", [] { glScalef(0, 1, 1); }, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glLoadIdentity();
        c.modelview();
        const DeviceDraw& d = lit();
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(d.normal_matrix[i], c.expected[i], 1e-6) << "element " << i;
    }
    // A general modelview: N M^T is the identity.
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    // A turn together with uneven scales makes the inverse transpose differ from both the matrix
    // and its plain inverse, so neither could pass for it. The negative z scale makes the
    // determinant negative as well, 2 * 3 * -0.5 = -3.
    glRotatef(-37, 1, 2, -2);
    glScalef(2, 3, -0.5f);
    const Matrix m = gl_matrix(GL_MODELVIEW_MATRIX);
    const DeviceDraw& d = lit();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            double sum = 0;
            // Both arrays are stored by columns. The first factor is row "row", column k of N; the
            // second is row "col", column k of M, which is row k, column "col" of M^T. The step of
            // 4 skips M's fourth row, and k < 3 leaves out the translation.
            for (int k = 0; k < 3; ++k)
                sum += d.normal_matrix[3 * k + row] * m[4 * k + col];
            EXPECT_NEAR(sum, row == col ? 1 : 0, 1e-5) << "row " << row << ", column " << col;
        }
}

TEST_F(WebGlLighting, ColourMaterialMakesAmbientAndDiffuseTheCurrentColour)
{
    const GLfloat gold[4] = {0.8f, 0.6f, 0.2f, 1}, white[4] = {1, 1, 1, 1};
    // White differs from the red set next, so a specular colour that wrongly followed the current
    // colour would show.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glColor4f(1, 0, 0, 0.5f);
    glEnable(GL_COLOR_MATERIAL);  // takes the colour at once
    EXPECT_TRUE(lit().color_material);
    glDisable(GL_COLOR_MATERIAL);
    // Turning colour material off does not bring the old material back: the last colour taken
    // stays, with its alpha of 0.5.
    const DeviceDraw& taken = lit();
    EXPECT_FALSE(taken.color_material);
    EXPECT_EQ(four(taken.material_ambient), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(four(taken.material_diffuse), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(four(taken.material_specular), four(white)) << "specular does not follow the colour";

    // While it is on, the colour wins over a material given for ambient or diffuse.
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0, 0, 1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gold);
    glDisable(GL_COLOR_MATERIAL);
    const DeviceDraw& tracked = lit();
    // Blue, not the gold given while colour material was on. The alpha is 1 because glColor3f sets
    // it, replacing the earlier 0.5.
    EXPECT_EQ(four(tracked.material_diffuse), (std::vector<float>{0, 0, 1, 1}));
    // The same call as before now takes effect, which shows that it was colour material that held
    // it off.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gold);
    EXPECT_EQ(four(lit().material_diffuse), four(gold));
}

TEST_F(WebGlLighting, ShininessOutside0To128IsAnInvalidValue)
{
    // A valid value that is not the default 0, so the last check can tell a refused call that
    // keeps the old value from one that resets it. The two bad values lie just outside either end
    // of the range.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    for (float bad : {-1.0f, 128.5f}) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, bad);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE)) << bad;
    }
    EXPECT_EQ(lit().shininess, 50);
}

}  // namespace
