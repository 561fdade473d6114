// Display lists: a list's replay hands the device what the same calls made
// directly would; its vertices take the caller's colour and normal where
// the list gave none; what its calls leave current stays current; names,
// deletion, lists calling lists, and a list that cannot be had.
#include "tests/web_gl/recorded_gl.h"

#include <functional>
#include <vector>

namespace {

using WebGlLists = GlTest;

// Replays display lists against a recording device and checks the draws, uploads and buffer
// releases it was handed. compile() turns a function of GL calls into a list, so one function such
// as model_like_calls() can run both directly and from a list, and pixels_of() flattens the draws
// of both runs for comparison. Recorded draws pile up within a test, so a test that looks at a
// later phase clears recording.draws first or indexes past the earlier draws. Colour, normal and
// matrix persist between calls too, and several tests rest on resetting them.
const GLfloat red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
const GLfloat gold[4] = {0.8f, 0.6f, 0.2f, 1}, grey[4] = {0.3f, 0.3f, 0.3f, 1};
const GLfloat up[3] = {0, 1, 0}, side[3] = {1, 0, 0}, slanted[3] = {0.6f, 0, 0.8f};

// What a model's drawing does: materials, then a group of triangles with a
// normal at each vertex; a second group; a quad of its own colour.
void model_like_calls()
{
    // The function ends with colour material on, so a second run would start with it on, and
    // ambient and diffuse would follow the current colour instead of grey and gold.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gold);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, green);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
    glBegin(GL_TRIANGLES);
    glNormal3fv(up);
    glVertex3f(0, 0, 0);
    glNormal3fv(side);
    glVertex3f(1, 0, 0);
    glNormal3fv(slanted);
    glVertex3f(0, 1, 0);
    glEnd();
    // The pop undoes the translation, so the quad is drawn where the first group was and a second
    // run of the function starts from the same matrix.
    glPushMatrix();
    glTranslatef(0, 0, -1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, blue);
    glNormal3fv(side);
    draw_triangle();
    glPopMatrix();
    glEnable(GL_COLOR_MATERIAL);
    // Red stays current afterwards. The two groups above set no colour of their own, so a replay
    // matches the direct run if white is made current again first.
    glColor3fv(red);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(0, 1, 0);
    glEnd();
}

// Everything of a draw that decides its pixels, for comparing draws made
// directly with draws replayed from a list (which come from a buffer).
std::vector<float> pixels_of(const RecordedDraw& r)
{
    const DeviceDraw& d = r.draw;
    // The buffer is left out on purpose: it differs between a direct and a replayed draw though
    // the pixels do not.
    std::vector<float> v = {static_cast<float>(d.mode), static_cast<float>(d.count)};
    for (int32_t i : {d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3], d.depth_test, d.blend,
                      d.blend_source, d.blend_destination, static_cast<int32_t>(d.shading), d.normalize,
                      d.color_material, d.light0})
        v.push_back(static_cast<float>(i));
    const float* from = d.modelview;
    // Takes the floats from modelview through shininess as one run, so a field of DeviceDraw is
    // compared here if it is declared between those two.
    v.insert(v.end(), from, &d.shininess + 1);
    for (const DeviceVertex& vertex : r.vertices)
        v.insert(v.end(), vertex.position, vertex.color + 4);
    return v;
}

// The function runs once, here, while GL_COMPILE records its calls without carrying them out.
// Values it captures are fixed now, but a list name it calls is looked up at replay.
GLuint compile(const std::function<void()>& calls)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    calls();
    glEndList();
    return list;
}

TEST_F(WebGlLists, AListReplaysTheDrawsOfTheSameCallsMadeDirectly)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glTranslatef(0.5f, 0, -3);
    model_like_calls();
    // Copied, because recording.draws is emptied before the replay.
    const std::vector<RecordedDraw> direct = draws();
    ASSERT_EQ(direct.size(), 3u);

    const GLuint list = compile(model_like_calls);
    recording.draws.clear();
    glColor3f(1, 1, 1);  // as it was for the direct calls
    glCallList(list);
    const std::vector<RecordedDraw>& replayed = draws();
    ASSERT_EQ(replayed.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_NE(replayed[i].draw.buffer, 0) << "not drawn from the list's buffer";
        EXPECT_EQ(pixels_of(replayed[i]), pixels_of(direct[i]));
    }
}

TEST_F(WebGlLists, CompilingRecordsWithoutDrawingOrChangingState)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    GLint compiling = 0;
    // Queries are answered at once even while a list is compiled, which lets the test look at the
    // real state from inside glNewList.
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    EXPECT_EQ(compiling, static_cast<GLint>(list));
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glTranslatef(1, 2, 3);
    glColor3fv(red);
    draw_triangle();
    EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), identity())) << "a compiled call took effect";
    glEndList();
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    EXPECT_EQ(compiling, 0);
    // The compiled glClear and triangle would show up here as further device calls had they been
    // carried out.
    EXPECT_EQ(recording.calls, std::vector<DeviceCall>{DeviceCall::Upload}) << "only the list's vertices go out";

    // A direct draw after compiling still has the initial state: no depth test and white, although
    // the list recorded both a depth test and red.
    draw_triangle();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_FALSE(draws()[0].draw.depth_test);
    EXPECT_EQ(color_of(draws()[0].vertices[0]), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(WebGlLists, VerticesWithoutAColourOrNormalOfTheListTakeTheCallers)
{
    const GLuint bare = compile([] { draw_triangle(); });
    const GLuint coloured = compile([] {
        glColor3fv(gold);
        draw_triangle();
    });
    const GLuint with_normals = compile([] {
        glBegin(GL_LINES);
        glNormal3fv(side);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glEnd();
    });
    struct Call {
        const GLfloat* color;
        const GLfloat* normal;
        GLuint list;
        std::array<float, 4> expected_color;
        std::array<float, 3> expected_normal;
    };
    // The third row, for example, calls with red and up a list that sets gold alone: gold wins,
    // and the normal is still the caller's up.
    const Call calls[] = {
        {red, up, bare, {1, 0, 0, 1}, {0, 1, 0}},
        {blue, slanted, bare, {0, 0, 1, 1}, {0.6f, 0, 0.8f}},
        {red, up, coloured, {0.8f, 0.6f, 0.2f, 1}, {0, 1, 0}},
        {blue, up, with_normals, {0, 0, 1, 1}, {1, 0, 0}},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE("list " + std::to_string(c.list));
        recording.draws.clear();
        // Set anew for each row, because a list that gives a colour or normal leaves it current
        // for the next one.
        glColor3fv(c.color);
        glNormal3fv(c.normal);
        glCallList(c.list);
        ASSERT_EQ(draws().size(), 1u);
        for (const DeviceVertex& v : draws()[0].vertices) {
            EXPECT_EQ(color_of(v), c.expected_color);
            EXPECT_EQ(normal_of(v), c.expected_normal);
        }
    }
}

TEST_F(WebGlLists, WhatAListLeavesCurrentStaysCurrentAfterIt)
{
    const GLuint list = compile([] {
        glTranslatef(1, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gold);
        glBegin(GL_TRIANGLES);
        glColor3fv(red);
        glNormal3fv(side);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        // Colour and normal change midway, so the test can tell the last values given, green and
        // up, from the first, red and side.
        glColor3fv(green);
        glNormal3fv(up);
        glVertex3f(0, 1, 0);
        glEnd();
    });
    glCallList(list);
    EXPECT_TRUE(near_matrix(gl_matrix(GL_MODELVIEW_MATRIX), translation(1, 0, 0)));
    glEnable(GL_LIGHTING);
    draw_triangle();
    ASSERT_EQ(draws().size(), 2u);
    // Draw 0 is the list's own triangle; draw 1 is the one made after it, which gives no colour,
    // normal or material.
    const RecordedDraw& after = draws()[1];
    EXPECT_TRUE(after.draw.depth_test);
    EXPECT_EQ(std::vector<float>(after.draw.material_diffuse, after.draw.material_diffuse + 4),
              std::vector<float>(gold, gold + 4));
    for (const DeviceVertex& v : after.vertices) {
        EXPECT_EQ(color_of(v), (std::array<float, 4>{0, 1, 0, 1}));
        EXPECT_EQ(normal_of(v), (std::array<float, 3>{0, 1, 0}));
    }
}

TEST_F(WebGlLists, NamesAreGivenInRunsAndNeverTwice)
{
    const GLuint first = glGenLists(3);
    EXPECT_NE(first, 0u);
    const GLuint next = glGenLists(1);
    EXPECT_EQ(next, first + 3);
    // Covers both runs: if first is 1, the names are 1 to 3 and then 4, and the next name must be
    // above 4. OpenGL itself would allow reuse.
    glDeleteLists(first, 4);
    EXPECT_GT(glGenLists(1), next) << "a deleted name was given again";
    EXPECT_EQ(glGenLists(0), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(glGenLists(-1), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    // The error is read after glEnd, since glGetError is itself not allowed between glBegin and
    // glEnd.
    glBegin(GL_LINES);
    EXPECT_EQ(glGenLists(1), 0u);
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

TEST_F(WebGlLists, DeletingOrRedefiningAListReleasesItsBuffer)
{
    const GLuint list = compile([] { draw_triangle(); });
    ASSERT_EQ(recording.buffers.size(), 1u);
    glNewList(list, GL_COMPILE);
    draw_triangle(GL_TRIANGLES, 5);
    glEndList();
    // The first definition's buffer is number 1 and the new one's is 2, so redefining gives up 1
    // and the deletion below gives up 2.
    EXPECT_EQ(recording.released, std::vector<int>{1});
    glCallList(list);
    ASSERT_EQ(draws().size(), 1u);
    // The x of the first vertex tells the definitions apart: 5 was passed for the new one.
    EXPECT_EQ(draws()[0].vertices[0].position[0], 5) << "the old list was drawn";

    glDeleteLists(list, 1);
    EXPECT_EQ(recording.released, (std::vector<int>{1, 2}));
    recording.draws.clear();
    glCallList(list);
    EXPECT_TRUE(draws().empty());
    glDeleteLists(list + 100, 5);  // names never made: nothing to do
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteLists(list, -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

TEST_F(WebGlLists, ListsCallListsByTheirNamesWhenCalled)
{
    // The name is reserved but has no contents yet; outer records the name, so a later definition
    // of inner is picked up.
    const GLuint inner = glGenLists(1);
    const GLuint outer = compile([inner] {
        glCallList(inner);
        glTranslatef(0, 0, -2);
        glCallList(inner);
    });
    glCallList(outer);  // inner is empty yet
    EXPECT_TRUE(draws().empty());
    glNewList(inner, GL_COMPILE);
    draw_triangle(GL_TRIANGLES, 7);
    glEndList();
    // The first call of outer drew nothing but still moved the modelview by -2 in z, which would
    // shift the draws below.
    glLoadIdentity();
    glCallList(outer);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].vertices[0].position[0], 7);
    EXPECT_TRUE(near_matrix(from_floats(draws()[0].draw.modelview), identity()));
    EXPECT_TRUE(near_matrix(from_floats(draws()[1].draw.modelview), translation(0, 0, -2)));
}

TEST_F(WebGlLists, AListThatCallsItselfStops)
{
    // compile() will not do here, since the list's own name must be known while its calls are
    // recorded.
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    draw_triangle();
    glCallList(list);
    glEndList();
    glCallList(list);
    // Each level draws one triangle before calling the next, so 64 levels give 64 draws and the
    // call beyond them is ignored.
    EXPECT_EQ(draws().size(), 64u) << "lists nest 64 deep";
}

TEST_F(WebGlLists, AColourOrNormalGivenByACalledListIsCurrentForTheCallersVertices)
{
    const GLuint inner = compile([] {
        glColor3fv(blue);
        glNormal3fv(side);
    });
    const GLuint outer = compile([inner] {
        glColor3fv(red);
        glNormal3fv(up);
        // Outer's red and up are overridden at replay by inner's blue and side, so the triangle's
        // colour cannot be settled from outer's own calls while compiling.
        glCallList(inner);
        draw_triangle();
    });
    glCallList(outer);
    ASSERT_EQ(draws().size(), 1u);
    for (const DeviceVertex& v : draws()[0].vertices) {
        EXPECT_EQ(color_of(v), (std::array<float, 4>{0, 0, 1, 1}));
        EXPECT_EQ(normal_of(v), (std::array<float, 3>{1, 0, 0}));
    }
}

TEST_F(WebGlLists, AListWhoseVerticesCannotBeKeptIsLeftAsItWas)
{
    const GLuint list = compile([] { draw_triangle(GL_TRIANGLES, 3); });
    // Makes the device turn down the new vertices. glEndList must then report the failure, still
    // close the list, and keep the old definition with x = 3.
    recording.refuse_uploads = true;
    glNewList(list, GL_COMPILE);
    draw_triangle(GL_TRIANGLES, 9);
    glEndList();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_OUT_OF_MEMORY));
    GLint compiling = -1;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    EXPECT_EQ(compiling, 0);
    glCallList(list);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].vertices[0].position[0], 3);
}

TEST_F(WebGlLists, MisplacedListCallsAreErrors)
{
    struct Case {
        const char* name;
        std::function<void()> calls;
        GLenum error;
    };
    const Case cases[] = {
        {"list 0", [] { glNewList(0, GL_COMPILE); }, GL_INVALID_VALUE},
        {"glEndList alone", [] { glEndList(); }, GL_INVALID_OPERATION},
        {"glNewList while compiling",
         [] {
             // The refused second glNewList leaves list 1 open, so one glEndList closes it and
             // adds no error of its own.
             glNewList(1, GL_COMPILE);
             glNewList(2, GL_COMPILE);
             glEndList();
         },
         GL_INVALID_OPERATION},
        {"glNewList in glBegin",
         [] {
             glBegin(GL_LINES);
             glNewList(1, GL_COMPILE);
             glEnd();
         },
         GL_INVALID_OPERATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.calls();
        EXPECT_EQ(glGetError(), c.error);
        // Starts at -1 so that a query that writes nothing cannot pass for 0. The cases share one
        // context, so a list left open would spoil the next case.
        GLint compiling = -1;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        EXPECT_EQ(compiling, 0);
    }
}

}  // namespace
