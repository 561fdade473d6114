// Immediate mode: what a glBegin .. glEnd hands the device (its primitive,
// its vertices with the colour and normal current at each, and the state
// it is drawn under), clearing, and the calls that are errors there.
#include "tests/web_gl/recorded_gl.h"

#include <GL/glu.h>

#include <vector>

namespace {

using WebGlDrawing = GlTest;

// One row of the table below. The drawn mode differs from the given one where WebGL has no such
// primitive: quads, quad strips and polygons. It is compared only when order is not empty, so in a
// row that draws nothing it has no effect.
struct PrimitiveCase {
    GLenum mode;
    int vertices;  // given, numbered 0, 1, ... in x
    GLenum drawn;
    std::vector<int> order;  // the vertices drawn, by number; empty: no draw
};

// Gets the vertex numbers back from the x coordinates, since the test places vertex i at (i, 0,
// 0). Positions reach the device before any matrix is applied, and small whole numbers are exact
// in a float, so the cast loses nothing.
std::vector<int> numbers_of(const RecordedDraw& d)
{
    std::vector<int> n;
    for (const DeviceVertex& v : d.vertices)
        n.push_back(static_cast<int>(v.position[0]));
    return n;
}

TEST_F(WebGlDrawing, PrimitivesBecomeWebGLPrimitives)
{
    // A quad strip lists its vertices in the order a triangle strip takes them, so just the mode
    // changes. Its vertices come in pairs: of 5 given, the last has no partner and 4 are drawn. A
    // polygon becomes a fan around vertex 0. In the row with 8 quad vertices the second quad, 4 5
    // 6 7, gives 4 5 6 and 4 6 7.
    const PrimitiveCase cases[] = {
        {GL_TRIANGLES, 3, GL_TRIANGLES, {0, 1, 2}},
        {GL_LINES, 4, GL_LINES, {0, 1, 2, 3}},
        {GL_LINE_STRIP, 3, GL_LINE_STRIP, {0, 1, 2}},
        {GL_LINE_LOOP, 3, GL_LINE_LOOP, {0, 1, 2}},
        {GL_TRIANGLE_STRIP, 4, GL_TRIANGLE_STRIP, {0, 1, 2, 3}},
        {GL_TRIANGLE_FAN, 4, GL_TRIANGLE_FAN, {0, 1, 2, 3}},
        // A quad a b c d is the triangles a b c and a c d.
        {GL_QUADS, 4, GL_TRIANGLES, {0, 1, 2, 0, 2, 3}},
        {GL_QUADS, 8, GL_TRIANGLES, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        // Vertices short of a whole quad are dropped, as OpenGL drops them.
        {GL_QUADS, 7, GL_TRIANGLES, {0, 1, 2, 0, 2, 3}},
        {GL_QUADS, 3, GL_TRIANGLES, {}},
        {GL_QUAD_STRIP, 6, GL_TRIANGLE_STRIP, {0, 1, 2, 3, 4, 5}},
        {GL_QUAD_STRIP, 5, GL_TRIANGLE_STRIP, {0, 1, 2, 3}},
        {GL_POLYGON, 5, GL_TRIANGLE_FAN, {0, 1, 2, 3, 4}},
        {GL_TRIANGLES, 0, GL_TRIANGLES, {}},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.vertices) + " vertices");
        // Starts each row with an empty recording. Otherwise the draws of earlier rows would count
        // in draws().size(), and draws()[0] would still be the first row's.
        recording = Recording{};
        glBegin(c.mode);
        for (int i = 0; i < c.vertices; ++i)
            glVertex3i(i, 0, 0);
        glEnd();
        // Too few vertices must give no draw call at all, not a draw with a count of 0. The row
        // ends here because the checks below need a recorded draw.
        if (c.order.empty()) {
            EXPECT_TRUE(draws().empty());
            continue;
        }
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(static_cast<GLenum>(draws()[0].draw.mode), c.drawn);
        EXPECT_EQ(numbers_of(draws()[0]), c.order);
    }
}

TEST_F(WebGlDrawing, EachVertexTakesTheColourAndNormalCurrentWhenItIsGiven)
{
    const GLfloat up[3] = {0, 1, 0}, slanted[3] = {0.6f, 0, 0.8f};
    const GLfloat position[3] = {1, 2, 3};
    const GLfloat texcoord[2] = {0.5f, 0.5f};
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);  // the defaults: white, (0, 0, 1)
    glColor3ub(255, 128, 0);
    glNormal3fv(up);
    glVertex3fv(position);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glTexCoord2fv(texcoord);  // kept, not drawn: nothing is textured
    glVertex3i(-1, 0, 5);
    // This colour and normal come after the last vertex, so no vertex of the triangle may show
    // them. They are seen on both vertices of the line that follows.
    glColor3f(0, 1, 0);
    glNormal3fv(slanted);
    glEnd();
    // What was current at glEnd is current for the next glBegin.
    glBegin(GL_LINES);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 1, 1);
    glEnd();

    ASSERT_EQ(draws().size(), 2u);
    const std::vector<DeviceVertex>& t = draws()[0].vertices;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(color_of(t[0]), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(normal_of(t[0]), (std::array<float, 3>{0, 0, 1}));
    // glColor3ub divides each byte by 255 and sets alpha to 1, so 128 arrives as 128 / 255, about
    // 0.502.
    EXPECT_EQ(color_of(t[1]), (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(normal_of(t[1]), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(position_of(t[1]), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(color_of(t[2]), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    // No normal was given between the second vertex and the third, so the third repeats (0, 1, 0)
    // while its colour is new.
    EXPECT_EQ(normal_of(t[2]), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(position_of(t[2]), (std::array<float, 3>{-1, 0, 5}));
    for (const DeviceVertex& v : draws()[1].vertices) {
        EXPECT_EQ(color_of(v), (std::array<float, 4>{0, 1, 0, 1}));
        EXPECT_EQ(normal_of(v), (std::array<float, 3>{0.6f, 0, 0.8f}));
    }
    // Colour and normal travel with the vertices here, so neither may be marked as one constant
    // for the draw.
    EXPECT_FALSE(draws()[0].draw.constant_color_given || draws()[0].draw.constant_normal_given);
}

// Draws twice with the state changed in between and looks at both draws only afterwards. The first
// passes only if its state was copied when it was made, not looked up later.
TEST_F(WebGlDrawing, ADrawTakesTheStateOfItsGlEnd)
{
    glViewport(10, 20, 30, 40);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0, 30, 0, 40);
    // Back to the modelview before glTranslatef: otherwise the move would go into the projection
    // and a.modelview would stay the identity.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_triangle();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glLoadIdentity();
    draw_triangle();

    ASSERT_EQ(draws().size(), 2u);
    const DeviceDraw& a = draws()[0].draw;
    EXPECT_EQ(std::vector<int32_t>(a.viewport, a.viewport + 4), (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_TRUE(a.depth_test);
    EXPECT_TRUE(a.blend);
    EXPECT_EQ(a.blend_source, GL_SRC_ALPHA);
    EXPECT_EQ(a.blend_destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(a.shading, DEVICE_COLOR);
    EXPECT_TRUE(near_matrix(from_floats(a.modelview), translation(1, 2, 3)));
    // The projection read now can stand for the one at the first draw because nothing has changed
    // it since gluOrtho2D; the glLoadIdentity above acts on the modelview.
    EXPECT_TRUE(near_matrix(from_floats(a.projection), gl_matrix(GL_PROJECTION_MATRIX)));
    EXPECT_EQ(a.first, 0);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.buffer, 0);
    const DeviceDraw& b = draws()[1].draw;
    EXPECT_FALSE(b.depth_test);
    EXPECT_FALSE(b.blend);
    EXPECT_TRUE(near_matrix(from_floats(b.modelview), identity()));
}

// Each clear carries the colour current at its call, so the second glClearColor must leave the
// first clear as it was. The second colour shows the clamping to 0..1: -1 becomes 0 and 2 becomes
// 1. That clear names just the depth buffer, yet its recorded colour is checked too.
TEST_F(WebGlDrawing, ClearsTakeTheClearColourClamped)
{
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(-1, 2, 0.5f, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    ASSERT_EQ(recording.clears.size(), 2u);
    EXPECT_EQ(recording.clears[0].mask, static_cast<uint32_t>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(std::vector<float>(recording.clears[0].color, recording.clears[0].color + 4),
              (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(recording.clears[1].mask, static_cast<uint32_t>(GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(std::vector<float>(recording.clears[1].color, recording.clears[1].color + 4),
              (std::vector<float>{0, 1, 0.5f, 1}));
}

TEST_F(WebGlDrawing, MisplacedBeginEndAndVerticesDrawNothing)
{
    glVertex3f(0, 0, 0);  // outside glBegin: nothing
    glEnd();
    // Reading the error also resets it, so the next check can only see what the nested glBegin
    // raised.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glBegin(GL_TRIANGLES);
    glBegin(GL_LINES);
    // This is read before glEnd, so the test needs glGetError to answer between glBegin and glEnd.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glVertex3f(0, 1, 0);
    // Neither call may take effect inside the pair: the clear must not be recorded, and the depth
    // test must still be off when glEnd makes the draw. One glGetError serves for both calls, so
    // it does not tell which of them raised the error.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glEnd();
    // A count of 1 also shows that the stray vertex and the stray glEnd at the top drew nothing.
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].draw.mode, GL_TRIANGLES) << "the second glBegin took over";
    EXPECT_FALSE(draws()[0].draw.depth_test);
    EXPECT_TRUE(recording.clears.empty());
}

TEST_F(WebGlDrawing, FlushHandsTheDrawsOn)
{
    glBegin(GL_LINES);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glEnd();
    glFlush();
    // Comparing the whole list checks the order as well: the draw must come before the flush, with
    // no other call around them.
    EXPECT_EQ(recording.calls, (std::vector<DeviceCall>{DeviceCall::Draw, DeviceCall::Flush}));
}

}  // namespace
