// Faces of the sample models are wound counter-clockwise seen from
// outside: drawn in a real Mesa context with front faces white and back
// faces red, from all around, a model shows (next to) no red.
#include "tests/e2e/harness.h"
#include "tests/samples/sample_models.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

namespace {

constexpr int size = 200;

// Red pixels and model pixels of one view, turned by (yaw, pitch).
void count_back_faces(const MoxModel& m, float yaw, float pitch, int& red, int& model_pixels)
{
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1, 0.5, 8);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0);
    glRotatef(pitch, 1, 0, 0);
    glRotatef(yaw, 0, 1, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    for (int pass = 0; pass < 2; ++pass) {
        glCullFace(pass == 0 ? GL_BACK : GL_FRONT);
        if (pass == 0)
            glColor3ub(255, 255, 255);
        else
            glColor3ub(255, 0, 0);
        glBegin(GL_TRIANGLES);
        for (const MoxTriangle& t : m.triangles)
            for (uint32_t v : t.vertex_index)
                glVertex3fv(&m.vertices[3 * v]);
        glEnd();
    }
    glDisable(GL_CULL_FACE);
    glFinish();
    std::vector<uint8_t> px(size * size * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    for (size_t k = 0; k < px.size(); k += 3) {
        if (px[k] == 255 && px[k + 1] == 0)
            ++red;
        if (px[k] == 255)
            ++model_pixels;
    }
}

}  // namespace

class SampleWinding : public testing::TestWithParam<ModelEntry> {};

TEST_P(SampleWinding, ShowsOnlyFrontFacesFromEverySide)
{
    std::string printed;
    std::unique_ptr<MoxModel> model = load_prepared(GetParam().path, printed);
    ASSERT_TRUE(model) << printed;
    e2e::make_gl_window(size, size);
    const float views[][2] = {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {45, 60}, {225, -60}, {0, 90}, {0, -90}};
    for (const auto& v : views) {
        int red = 0, pixels = 0;
        count_back_faces(*model, v[0], v[1], red, pixels);
        EXPECT_GT(pixels, 0);
        // A crack between two parts may let a few pixels of an inside through.
        EXPECT_LE(red, pixels / 200) << "yaw " << v[0] << ", pitch " << v[1] << ": " << red << " of " << pixels
                                     << " model pixels show back faces";
    }
}

INSTANTIATE_TEST_SUITE_P(Data, SampleWinding, testing::ValuesIn(model_table), sample_test_name);
