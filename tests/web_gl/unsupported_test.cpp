// Calls and values the layer does not handle: each sets GL_INVALID_ENUM,
// draws nothing and changes nothing (a debug build stops there instead).
#include "tests/web_gl/recorded_gl.h"

#include <functional>

namespace {

using WebGlUnsupported = GlTest;

struct Case {
    const char* name;
    // In a release build the cases run one after another in a single context, so a case must close
    // each glBegin or list it opens and undo each state it sets.
    std::function<void()> calls;
};

const GLfloat values[4] = {0.5f, 0.5f, 0.5f, 1};
const GLubyte block[2] = {0xFF, 0xFF};

// Each makes one call the layer refuses (in a list: while compiling it);
// a triangle drawn after it shows whether the call took effect.
const Case cases[] = {
    {"glEnable(GL_TEXTURE_2D)", [] { glEnable(0x0DE1); }},
    {"glDisable(GL_CULL_FACE)", [] { glDisable(0x0B44); }},
    {"glBlendFunc(GL_DST_COLOR, GL_ZERO)", [] { glBlendFunc(0x0306, GL_ZERO); }},
    {"glClear(GL_STENCIL_BUFFER_BIT)", [] { glClear(0x0400); }},
    {"glMatrixMode(GL_TEXTURE)", [] { glMatrixMode(0x1702); }},
    {"glGetDoublev(GL_TEXTURE_MATRIX)",
     [] {
         // Room for a whole matrix, so a query that did answer would stay in bounds.
         GLdouble m[16];
         glGetDoublev(0x0BA8, m);
     }},
    {"glGetIntegerv(GL_MAX_TEXTURE_SIZE)",
     [] {
         GLint v;
         glGetIntegerv(0x0D33, &v);
     }},
    {"glLightfv(GL_LIGHT1)", [] { glLightfv(0x4001, GL_DIFFUSE, values); }},
    {"glLightfv(GL_SPOT_DIRECTION)", [] { glLightfv(GL_LIGHT0, 0x1204, values); }},
    {"glMaterialfv(GL_BACK)", [] { glMaterialfv(GL_BACK, GL_DIFFUSE, values); }},
    {"glMaterialfv(GL_COLOR_INDEXES)", [] { glMaterialfv(GL_FRONT_AND_BACK, 0x1603, values); }},
    {"glMaterialf(GL_DIFFUSE)", [] { glMaterialf(GL_FRONT_AND_BACK, GL_DIFFUSE, 1); }},
    {"glMaterialfv in glBegin",
     [] {
         // No vertex is given, so the accepted glBegin and glEnd add no draw of their own to the
         // count.
         glBegin(GL_TRIANGLES);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, values);
         glEnd();
     }},
    {"glBegin(10)", [] { draw_triangle(0x000A); }},
    {"glNewList(GL_COMPILE_AND_EXECUTE)", [] { glNewList(1, GL_COMPILE_AND_EXECUTE); }},
    {"glCallList in glBegin",
     [] {
         glBegin(GL_TRIANGLES);
         glCallList(1);
         glEnd();
     }},
    {"glCallList in a list's glBegin",
     [] {
         // The refusal comes while list 2 is compiled; glEndList then closes it, so that
         // GL_LIST_INDEX reads 0 again.
         glNewList(2, GL_COMPILE);
         glBegin(GL_TRIANGLES);
         glCallList(1);
         glEnd();
         glEndList();
     }},
    {"glRasterPos with lighting on",
     [] {
         // Lighting must go off again at the end, or the triangle drawn afterwards would not have
         // the plain DEVICE_COLOR shading the test expects. The bitmap in between must leave no
         // draw.
         glEnable(GL_LIGHTING);
         glRasterPos2i(10, 10);
         glBitmap(8, 2, 0, 0, 0, 0, block);
         glDisable(GL_LIGHTING);
     }},
    {"glRasterPos in a list",
     [] {
         glNewList(1, GL_COMPILE);
         glRasterPos2i(10, 10);
         glEndList();
     }},
    {"glBitmap in a list",
     [] {
         glNewList(1, GL_COMPILE);
         glBitmap(8, 2, 0, 0, 0, 0, block);
         glEndList();
     }},
    // A glBegin of a list whose first vertex takes the caller's colour
    // cannot give later vertices colours of their own.
    {"a list's vertices with and without a colour in one glBegin",
     [] {
         glNewList(1, GL_COMPILE);
         glBegin(GL_TRIANGLES);
         glVertex3f(0, 0, 0);
         glColor3f(1, 0, 0);
         glVertex3f(1, 0, 0);
         glEnd();
         glEndList();
     }},
};

#ifdef NDEBUG

TEST_F(WebGlUnsupported, ARefusedCallIsAnInvalidEnumAndChangesNothing)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the recording starts anew here; the context and its lists carry over from the case
        // before.
        recording = Recording{};
        c.calls();
        // Reading the error also clears it, so the second read shows that nothing more is pending
        // for the next case or TearDown.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        draw_triangle();
        // draws() brings out waiting bitmaps first, so one wrongly accepted would make two draws.
        // The assertion ends the test, as draws()[0] below needs an entry.
        ASSERT_EQ(draws().size(), 1u) << "the refused call drew";
        const DeviceDraw& d = draws()[0].draw;
        EXPECT_EQ(d.shading, DEVICE_COLOR);
        EXPECT_FALSE(d.depth_test || d.blend);
        EXPECT_TRUE(near_matrix(from_floats(d.modelview), identity()));
        EXPECT_TRUE(near_matrix(from_floats(d.projection), identity()));
        EXPECT_TRUE(recording.clears.empty());
        // Both start at values other than the expected ones, so a query that writes nothing fails
        // too. List index 0 means no list is being compiled.
        GLint mode = 0, list = -1;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_LIST_INDEX, &list);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(list, 0);
    }
}

#else

TEST_F(WebGlUnsupported, ARefusedCallStopsADebugBuildSayingWhich)
{
    // EXPECT_DEATH runs the calls in a child process, so state set by one case never reaches the
    // next.
    for (const Case& c : cases)
        EXPECT_DEATH(c.calls(), "is not supported by the browser's GL layer") << c.name;
}

#endif

}  // namespace
