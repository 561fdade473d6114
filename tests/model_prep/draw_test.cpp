// moxDraw against a real Mesa context: what it sends is read back through GL
// feedback mode, what it leaves through state queries.
//
// Lighting is set up so that a vertex's lit colour shows both its normal and
// its diffuse colour: three directional lights along x, y and z, coloured
// red, green and blue, no ambient or specular light, so the lit colour is
// diffuse (component by component) times the normal. All normals of the test
// model have components strictly between 0 and 1.
#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/mox.h"
#include "tests/e2e/harness.h"

namespace {

// Predicts what a draw should send and leave behind, then compares that with what GL reports.
// draw_model() builds a small model without the arrays or groups its Variant leaves out,
// set_up_context() puts the GL context into a known state, and feed() runs the draw and decodes
// the vertices. The table-driven test derives its expectations from each row's effective flags,
// the second test looks at the material left behind, and the third reads real pixels. One window
// serves all three, so set_up_context() has to run before a draw to undo what an earlier one left.
enum class Variant { full, no_facets, no_normals, no_texcoords, no_materials, bare, no_groups };

// DrawCase::warnings holds positions in this array, so inserting or moving a text renumbers the
// rows of draw_cases. The captured output is compared whole, newlines included.
const char* const warning[8] = {
    "",
    "moxDraw() warning: flat render mode requested with no facet normals defined.\n",
    "moxDraw() warning: smooth render mode requested with no normals defined.\n",
    "moxDraw() warning: texture render mode requested with no texture coordinates defined.\n",
    "moxDraw() warning: flat render mode requested and smooth render mode requested (using smooth).\n",
    "moxDraw() warning: color render mode requested with no materials defined.\n",
    "moxDraw() warning: material render mode requested with no materials defined.\n",
    "moxDraw() warning: color and material render mode requested using only material mode.\n",
};

// Set as the current normal and texture coordinate before a draw. GL attaches the current values
// to a vertex that is sent without its own, so these come back when no flag asks for normals or
// texture coordinates.
constexpr float sentinel_normal[3] = {0.125f, 0.25f, 0.375f};
constexpr float sentinel_texcoord[2] = {0.3125f, 0.6875f};

// Ambient and specular are derived from diffuse by different formulas, so that a mix-up between
// the three shows: a diffuse component of 0.5 gives ambient 0.25 and specular 0.875.
MoxMaterial material(const char* name, float r, float g, float b, float a, float shininess)
{
    MoxMaterial m;
    m.name = name;
    const float diffuse[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) {
        m.diffuse[i] = diffuse[i];
        m.ambient[i] = diffuse[i] * 0.5f;
        m.specular[i] = 1.0f - diffuse[i] * 0.25f;
    }
    m.shininess = shininess;
    return m;
}

// Takes ownership of the list and of the rest of the chain, so nested calls spell out a model's
// groups head first.
std::unique_ptr<MoxGroup> group(const char* name, uint32_t material_index, MoxArray<uint32_t> list,
                                std::unique_ptr<MoxGroup> next)
{
    auto g = std::make_unique<MoxGroup>();
    g->name = name;
    // The count has to be read before the list is moved from on the next line.
    g->triangle_count = static_cast<uint32_t>(list.size());
    g->triangle_list = std::move(list);
    g->material_index = material_index;
    g->next = std::move(next);
    return g;
}

// Three triangles with corners of their own. Every index differs from the
// corner's vertex number, so an array read through the wrong index shows.
// Groups, head first: "a" (material 1; triangles 2, 0), "b" (material 2;
// triangle 1), "empty" (material 1, no triangles), so that the material left
// behind is the empty group's.
std::unique_ptr<MoxModel> draw_model(Variant variant)
{
    auto m = std::make_unique<MoxModel>();
    m->vertex_count = 9;
    // Indices into the model's float arrays start at 1; slot 0 is filler that keeps the offset of
    // entry v at v times the width.
    m->vertices.assign(3, 0.0f);
    // The positions land on whole window coordinates, x = 6v and y = 20(v % 3) + 8: vertex 1 is
    // (-0.8125, -0.125), which the 64 by 64 viewport maps to (6, 28). All nine stay inside the
    // view, so clipping neither adds nor removes vertices in the feedback.
    for (uint32_t v = 1; v <= 9; ++v)
        m->vertices.insert(m->vertices.end(), {(v * 6.0f - 32) / 32, ((v % 3) * 20.0f - 24) / 32, 0.0f});
    m->triangle_count = 3;
    m->triangles.resize(3);
    for (uint32_t t = 0; t < 3; ++t) {
        MoxTriangle& tri = m->triangles[t];
        tri.facet_index = 3 - t;
        for (uint32_t k = 0; k < 3; ++k) {
            tri.vertex_index[k] = 3 * t + k + 1;
            // Normals run backwards and texture coordinates are rotated: triangle 0 has vertices
            // 1, 2, 3, normals 9, 8, 7 and texture coordinates 5, 6, 7.
            tri.normal_index[k] = 9 - (3 * t + k);
            tri.texcoord_index[k] = (3 * t + k + 4) % 9 + 1;
        }
    }
    if (variant != Variant::no_normals && variant != Variant::bare) {
        m->normal_count = 9;
        m->normals.assign(3, 0.0f);
        // Normal 1 is (1, 11, 21) / 32. These are not unit vectors; set_up_context() does not
        // enable GL_NORMALIZE, so lighting uses the components as they are.
        for (float n = 1; n <= 9; ++n) m->normals.insert(m->normals.end(), {n / 32, (n + 10) / 32, (n + 20) / 32});
    }
    if (variant != Variant::no_facets && variant != Variant::bare) {
        m->facet_normal_count = 3;
        m->facet_normals.assign(3, 0.0f);
        for (float f = 1; f <= 3; ++f)
            m->facet_normals.insert(m->facet_normals.end(), {(40 + f) / 64, (50 + f) / 64, (30 + f) / 64});
    }
    if (variant != Variant::no_texcoords && variant != Variant::bare) {
        m->texcoord_count = 9;
        m->texcoords.assign(2, 0.0f);
        for (float n = 1; n <= 9; ++n) m->texcoords.insert(m->texcoords.end(), {n / 16, 1 - n / 16});
    }
    // The groups keep material indices 1 and 2 even when this array stays empty, so colour and
    // material modes must be dropped before a group's material is looked up.
    if (variant != Variant::no_materials && variant != Variant::bare) {
        m->material_count = 3;
        m->materials = {material("default", 0.75f, 0.75f, 0.75f, 1, 0),
                        material("red", 1, 0.25f, 0.5f, 0.5f, 32), material("green", 0.5f, 1, 0.25f, 0.75f, 96)};
    }
    if (variant != Variant::no_groups) {
        m->groups = group("a", 1, {2, 0}, group("b", 2, {1}, group("empty", 1, {}, nullptr)));
        m->group_count = 3;
    }
    return m;
}

// The field order follows one GL_4D_COLOR_TEXTURE vertex in RGBA mode: four position, four colour
// and four texture values. feed() copies those twelve floats straight over the struct, so a field
// added or moved here breaks the decoding.
struct FedVertex {
    float x, y, z, w;
    float rgba[4];
    float strq[4];
};

void set_up_context()
{
    // The static makes the window once, on the first call; later calls only make it current again
    // and reset its state.
    static int window = e2e::make_gl_window(64, 64);
    glutSetWindow(window);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    for (int i = 0; i < 3; ++i) {
        const GLenum light = GL_LIGHT0 + i;
        float direction[4] = {0, 0, 0, 0}, colour[4] = {0, 0, 0, 1};
        direction[i] = 1;
        colour[i] = 1;
        glEnable(light);
        // A fourth component of 0 makes the light directional. GL transforms the direction by the
        // modelview matrix current at this call, which is why the identity is loaded first.
        glLightfv(light, GL_POSITION, direction);
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, black);
    }
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // The previous draw may have left colour tracking on. While it is on, glMaterial cannot change
    // the tracked ambient and diffuse values, so it has to go off before the material is reset
    // below.
    glDisable(GL_COLOR_MATERIAL);
    glColor4fv(white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    glNormal3fv(sentinel_normal);
    glTexCoord2fv(sentinel_texcoord);
}

// Draws the model in feedback mode; returns the triangles' vertices in the
// order sent and the standard output of the call.
std::vector<FedVertex> feed(const MoxModel* model, unsigned mode, std::string* out)
{
    // Three triangles need 3 * (2 + 3 * 12) = 114 floats, so there is ample room. On overflow
    // glRenderMode would return a negative size, the loop below would not run and the caller would
    // see no vertices.
    std::vector<GLfloat> buffer(4096);
    // GL requires the buffer to be set before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    testing::internal::CaptureStdout();
    moxDraw(model, mode);
    *out = testing::internal::GetCapturedStdout();
    // Leaving feedback mode returns the number of floats written, not the number of vertices.
    const GLint size = glRenderMode(GL_RENDER);
    std::vector<FedVertex> vertices;
    for (GLint i = 0; i < size;) {
        // Tokens and vertex counts are stored as floats among the vertex data, hence the casts.
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const GLint n = static_cast<GLint>(buffer[i++]);
        EXPECT_EQ(n, 3);
        for (GLint v = 0; v < n; ++v, i += 12) {
            FedVertex fed;
            std::copy(&buffer[i], &buffer[i + 12], &fed.x);
            vertices.push_back(fed);
        }
    }
    return vertices;
}

struct DrawCase {
    unsigned mode;
    Variant variant;
    std::vector<int> warnings;  // numbers into `warning`, in the order printed
    unsigned effective;         // the flags left after the checks
};

constexpr unsigned F = MOX_RENDER_FLAT, S = MOX_RENDER_SMOOTH, T = MOX_RENDER_TEXTURE, C = MOX_RENDER_COLOR,
                   M = MOX_RENDER_MATERIAL;

// The expected warnings also fix the order of the checks. F | S without facet normals prints only
// warning 1, because flat is dropped before the two modes can conflict; C | M without materials
// prints 5 and 6 but not 7 for the same reason.
const DrawCase draw_cases[] = {
    {0, Variant::full, {}, 0},
    {F, Variant::full, {}, F},
    {S, Variant::full, {}, S},
    {T, Variant::full, {}, T},
    {C, Variant::full, {}, C},
    {M, Variant::full, {}, M},
    {S | M, Variant::full, {}, S | M},
    {F | T | C, Variant::full, {}, F | T | C},
    {F, Variant::no_facets, {1}, 0},
    {S, Variant::no_normals, {2}, 0},
    {T, Variant::no_texcoords, {3}, 0},
    {F | S, Variant::full, {4}, S},
    {F | S, Variant::no_facets, {1}, S},
    {F | S, Variant::no_normals, {2}, F},
    {C, Variant::no_materials, {5}, 0},
    {M, Variant::no_materials, {6}, 0},
    {C | M, Variant::no_materials, {5, 6}, 0},
    {C | M, Variant::full, {7}, M},
    {F | S | T | C | M, Variant::full, {4, 7}, S | T | M},
    {F | S | T | C | M, Variant::bare, {1, 2, 3, 5, 6}, 0},
    {S | T | M, Variant::no_texcoords, {3}, S | M},
    {C | M, Variant::no_groups, {7}, M},
    {C, Variant::no_groups, {}, C},
};

const float* slot(const MoxArray<float>& a, uint32_t i, int width) { return a.data() + size_t{i} * width; }

TEST(Draw, SendsWhatTheFlagsLeftByTheChecksAsk)
{
    for (const DrawCase& c : draw_cases) {
        // Both starting states are tried because a draw with neither colour nor material mode must
        // leave colour tracking as it found it.
        for (bool tracking_before : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " variant " << static_cast<int>(c.variant)
                                            << " colour material before " << tracking_before);
            auto model = draw_model(c.variant);
            set_up_context();
            // This has to follow set_up_context(), which turns tracking off. The current colour is
            // white there, so enabling it keeps the diffuse colour white.
            if (tracking_before) glEnable(GL_COLOR_MATERIAL);
            std::string out;
            const std::vector<FedVertex> fed = feed(model.get(), c.mode, &out);
            std::string expected_out;
            for (int w : c.warnings) expected_out += warning[w];
            EXPECT_EQ(out, expected_out);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

            // Colour mode turns tracking on and material mode turns it off. No row keeps both
            // flags, so testing colour first hides nothing.
            const bool tracking = c.effective & C ? true : c.effective & M ? false : tracking_before;
            EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), tracking ? GL_TRUE : GL_FALSE);
            // The current colour changes in colour mode only: to the last group's diffuse colour.
            float colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            const bool coloured = (c.effective & C) && model->groups;
            // Material 1 belongs to the empty last group, although the last triangle sent used
            // material 2. Without groups the colour stays white.
            for (int a = 0; a < 3; ++a) EXPECT_EQ(colour[a], coloured ? model->materials[1].diffuse[a] : 1.0f);

            // Triangles in group order, each group's in list order.
            std::vector<std::pair<uint32_t, uint32_t>> sent;  // triangle, material
            for (const MoxGroup* g = model->groups.get(); g; g = g->next.get())
                for (uint32_t t : g->triangle_list) sent.push_back({t, g->material_index});
            // An assertion rather than an expectation, since the loop below indexes sent by vertex
            // number and would run past its end if too many vertices came back.
            ASSERT_EQ(fed.size(), 3 * sent.size());
            for (size_t i = 0; i < fed.size(); ++i) {
                SCOPED_TRACE(i);
                const MoxTriangle& tri = model->triangles[sent[i / 3].first];
                const int k = static_cast<int>(i % 3);
                const float* p = slot(model->vertices, tri.vertex_index[k], 3);
                // With identity matrices and a 64 by 64 viewport, window coordinates are (p + 1) *
                // 32.
                EXPECT_FLOAT_EQ(fed[i].x, (p[0] + 1) * 32);
                EXPECT_FLOAT_EQ(fed[i].y, (p[1] + 1) * 32);

                const float* n = c.effective & S   ? slot(model->normals, tri.normal_index[k], 3)
                                 : c.effective & F ? slot(model->facet_normals, tri.facet_index, 3)
                                                   : sentinel_normal;
                const float white[4] = {1, 1, 1, 1};
                const float* d = white;
                float alpha = 1;
                // Both modes give the material's red, green and blue, but only material mode
                // carries its alpha; in colour mode alpha stays 1.
                if (c.effective & (C | M)) {
                    d = model->materials[sent[i / 3].second].diffuse;
                    if (c.effective & M) alpha = d[3];
                }
                // For S | M the first vertex sent is corner 0 of triangle 2, with normal 3 = (3,
                // 13, 23) / 32 and red's diffuse (1, 0.25, 0.5), giving (0.09375, 0.1015625,
                // 0.359375).
                for (int a = 0; a < 3; ++a) EXPECT_NEAR(fed[i].rgba[a], d[a] * n[a], 1e-5) << "component " << a;
                EXPECT_NEAR(fed[i].rgba[3], alpha, 1e-5);

                const float* st = c.effective & T ? slot(model->texcoords, tri.texcoord_index[k], 2) : sentinel_texcoord;
                EXPECT_FLOAT_EQ(fed[i].strq[0], st[0]);
                EXPECT_FLOAT_EQ(fed[i].strq[1], st[1]);
            }
        }
    }
}

TEST(Draw, LeavesTheLastGroupsMaterialEvenWhenThatGroupIsEmpty)
{
    auto model = draw_model(Variant::full);
    const MoxMaterial& red = model->materials[1];  // the empty group's; the group before it is green
    // GL returns material values for one face per query, so front and back are checked separately.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        SCOPED_TRACE(face);
        set_up_context();
        std::string out;
        feed(model.get(), M, &out);
        float ambient[4], diffuse[4], specular[4], shininess;
        glGetMaterialfv(face, GL_AMBIENT, ambient);
        glGetMaterialfv(face, GL_DIFFUSE, diffuse);
        glGetMaterialfv(face, GL_SPECULAR, specular);
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(ambient[i], red.ambient[i]);
            EXPECT_FLOAT_EQ(diffuse[i], red.diffuse[i]);
            EXPECT_FLOAT_EQ(specular[i], red.specular[i]);
        }
        EXPECT_FLOAT_EQ(shininess, red.shininess);
    }

    set_up_context();
    std::string out;
    feed(model.get(), C, &out);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], red.diffuse[i]);
    // Red's diffuse alpha is 0.5, so a 1 here shows that colour mode passes on three components
    // only.
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST(Draw, PreparedModelShowsOnScreen)
{
    // The program's own path: fit, facet and vertex normals, then smooth and
    // material mode with real rasterisation. A fitted square facing the
    // viewer, lit head-on with a white light, fills its pixels with the
    // material's diffuse colour.
    auto model = std::make_unique<MoxModel>();
    model->vertex_count = 4;
    // The first three zeros are slot 0, not a vertex of the square.
    model->vertices = {0, 0, 0, 10, 10, 5, 30, 10, 5, 30, 30, 5, 10, 30, 5};
    model->triangle_count = 2;
    model->triangles.resize(2);
    const uint32_t corners[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) model->triangles[t].vertex_index[k] = corners[t][k];
    model->material_count = 2;
    model->materials = {material("default", 0.75f, 0.75f, 0.75f, 1, 0), material("red", 1, 0.25f, 0.5f, 1, 0)};
    model->groups = group("square", 1, {0, 1}, nullptr);
    model->group_count = 1;
    // The bounds 10 to 30 give an extent of 10 + 30 = 40, so the factor is 2 / 40 = 0.05 and the
    // square ends at -0.5 to 0.5 around the origin, which is pixels 16 to 48.
    moxFitUnitCube(model.get());
    moxFaceNormals(model.get());
    // Both triangles lie in one plane with the same facing, so the vertex normals come out as (0,
    // 0, 1) and the square is lit evenly.
    moxVertexNormals(model.get(), 90);

    set_up_context();
    const float front[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    // Only light 2 stays on, changed from blue to white, so that all three diffuse components show
    // at full strength.
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glLightfv(GL_LIGHT2, GL_POSITION, front);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT2, GL_SPECULAR, black);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    moxDraw(model.get(), MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL);
    glFinish();
    unsigned char centre[3], corner[3];
    // No buffer swap follows the draw, so the image is still in the back buffer.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(32, 32, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    // The box does not straddle the origin, so the fitted square is smaller
    // than the cube (-0.5..0.5): its centre pixel is lit, the corner is not.
    EXPECT_EQ(centre[0], 255);
    // Diffuse 0.25 and 0.5 scale to 63.75 and 127.5 out of 255; the tolerance of 1 allows either
    // rounding.
    EXPECT_NEAR(centre[1], 64, 1);
    EXPECT_NEAR(centre[2], 128, 1);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
