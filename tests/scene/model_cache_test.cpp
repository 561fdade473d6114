// draw_current_model keeps a display list per view: what it draws, and the
// OpenGL state it leaves, must match moxDraw's immediate drawing exactly, in
// every window, and follow each change of model. Where no list can be had,
// the model is drawn directly.
//
// This binary stands between the program and three GL entry points, so that
// a test can make glGenLists give no name, or glEndList end in
// GL_OUT_OF_MEMORY, as a driver out of memory does; otherwise they pass
// straight through to the driver.
#include "model/mox.h"
#include "scene/scene.h"
#include "tests/e2e/harness.h"
#include "views/screen_view.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct GlFaults {
    bool no_list_names = false;          // glGenLists gives 0
    bool lists_run_out_of_memory = false;  // glEndList leaves GL_OUT_OF_MEMORY
    bool out_of_memory_pending = false;
    int lists_asked = 0;                 // calls of glGenLists
    int lists_compiled = 0;              // calls of glNewList
};
GlFaults gl_faults;

template <class F>
F driver(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" GLuint GLAPIENTRY glGenLists(GLsizei range)
{
    static auto real = driver<GLuint(GLAPIENTRY*)(GLsizei)>("glGenLists");
    ++gl_faults.lists_asked;
    return gl_faults.no_list_names ? 0 : real(range);
}

extern "C" void GLAPIENTRY glNewList(GLuint list, GLenum mode)
{
    static auto real = driver<void(GLAPIENTRY*)(GLuint, GLenum)>("glNewList");
    ++gl_faults.lists_compiled;
    real(list, mode);
}

extern "C" void GLAPIENTRY glEndList()
{
    static auto real = driver<void(GLAPIENTRY*)()>("glEndList");
    real();
    if (gl_faults.lists_run_out_of_memory)
        gl_faults.out_of_memory_pending = true;
}

extern "C" GLenum GLAPIENTRY glGetError()
{
    static auto real = driver<GLenum(GLAPIENTRY*)()>("glGetError");
    if (gl_faults.out_of_memory_pending) {
        gl_faults.out_of_memory_pending = false;
        return GL_OUT_OF_MEMORY;
    }
    return real();
}

namespace {

const int size = 64;

// A unit quad in two groups: the lower triangle red, the upper blue (or the
// colours given), in the z = 0 plane facing the eye.
std::string write_model(const std::string& directory, const char* name, const char* lower, const char* upper,
                        bool with_library = true)
{
    const std::string obj = directory + "/" + name + ".obj";
    FILE* mtl = std::fopen((directory + "/" + name + ".mtl").c_str(), "w");
    std::fprintf(mtl, "newmtl lower\nKd %s\nKa 0.3 0.3 0.3\nKs 0.5 0.5 0.5\nNs 200\n", lower);
    std::fprintf(mtl, "newmtl upper\nKd %s\nNs 800\n", upper);
    std::fclose(mtl);
    FILE* file = std::fopen(obj.c_str(), "w");
    if (with_library)
        std::fprintf(file, "mtllib %s.mtl\n", name);
    std::fprintf(file, "v -0.8 -0.8 0\nv 0.8 -0.8 0\nv 0.8 0.8 0\nv -0.8 0.8 0.2\n");
    std::fprintf(file, "g lower\nusemtl lower\nf 1 2 3\ng upper\nusemtl upper\nf 1 3 4\n");
    std::fclose(file);
    return obj;
}

// A bumpy disc of many small triangles in one group with one material, so
// that smooth normals and many vertices are in play.
std::string write_dense_model(const std::string& directory)
{
    const std::string obj = directory + "/dense.obj";
    FILE* mtl = std::fopen((directory + "/dense.mtl").c_str(), "w");
    std::fprintf(mtl, "newmtl skin\nKd 0.7 0.5 0.3\nKs 0.8 0.8 0.8\nNs 300\n");
    std::fclose(mtl);
    FILE* file = std::fopen(obj.c_str(), "w");
    std::fprintf(file, "mtllib dense.mtl\nusemtl skin\n");
    const int n = 60;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            const double u = 2.0 * x / n - 1, v = 2.0 * y / n - 1;
            std::fprintf(file, "v %.5f %.5f %.5f\n", u, v, 0.3 * std::sin(5 * u) * std::cos(4 * v));
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x + 1;
            std::fprintf(file, "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1);
        }
    std::fclose(file);
    return obj;
}

// The screen view's own state: viewport, camera, the reset argument
// transform, depth test and light, as the program sets them.
void set_view_state() { on_screen_reshape(size, size); }

// Pixels and the state a draw leaves behind: colour tracking, the current
// normal and colour, and the front and back material.
struct Outcome {
    std::vector<unsigned char> pixels;
    std::vector<float> state;
};

template <class Draw>
Outcome draw_and_read(Draw draw)
{
    // Leave state that a draw must overwrite, so stale values would show.
    glEnable(GL_COLOR_MATERIAL);
    glNormal3f(9, 9, 9);
    glColor3f(0.1f, 0.2f, 0.3f);
    const float odd[4] = {0.9f, 0.1f, 0.9f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, odd);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    Outcome out;
    out.pixels.resize(size * size * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, out.pixels.data());
    out.state.push_back(glIsEnabled(GL_COLOR_MATERIAL) ? 1.0f : 0.0f);
    float values[4];
    glGetFloatv(GL_CURRENT_NORMAL, values);
    out.state.insert(out.state.end(), values, values + 3);
    glGetFloatv(GL_CURRENT_COLOR, values);
    out.state.insert(out.state.end(), values, values + 4);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) {
            glGetMaterialfv(face, what, values);
            out.state.insert(out.state.end(), values, values + 4);
        }
        glGetMaterialfv(face, GL_SHININESS, values);
        out.state.push_back(values[0]);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return out;
}

Outcome immediate() { return draw_and_read([] { moxDraw(current_model.get(), MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL); }); }
Outcome program() { return draw_and_read([] { draw_current_model(); }); }

// Count of pixels of roughly the given colour channel dominating.
int pixels_where(const Outcome& out, int channel)
{
    int n = 0;
    for (size_t i = 0; i < out.pixels.size(); i += 3) {
        const int c = out.pixels[i + channel];
        if (c > 100 && c > out.pixels[i + (channel + 1) % 3] + 50 && c > out.pixels[i + (channel + 2) % 3] + 50)
            ++n;
    }
    return n;
}

class ModelCache : public ::testing::Test {
protected:
    support::TempDir temp{"orbilux-cache"};
    const std::string directory = temp.str();
};

}  // namespace

TEST_F(ModelCache, RedrawsMatchImmediateDrawingInPixelsAndState)
{
    prepare_model(write_model(directory, "quad", "1 0 0", "0 0 1").c_str());
    e2e::make_gl_window(size, size);
    set_view_state();
    const Outcome expected = immediate();
    ASSERT_GT(pixels_where(expected, 0), 100);
    ASSERT_GT(pixels_where(expected, 2), 100);
    for (int redraw = 0; redraw < 3; ++redraw) {  // the first compiles, the others replay
        const Outcome got = program();
        EXPECT_EQ(got.pixels, expected.pixels) << "redraw " << redraw;
        EXPECT_EQ(got.state, expected.state) << "redraw " << redraw;
    }
}

TEST_F(ModelCache, DenseSmoothModelReplaysPixelForPixel)
{
    prepare_model(write_dense_model(directory).c_str());
    e2e::make_gl_window(size, size);
    set_view_state();
    glRotatef(35, 1, 0.4f, 0);
    const Outcome expected = immediate();
    for (int redraw = 0; redraw < 2; ++redraw) {
        const Outcome got = program();
        EXPECT_EQ(got.pixels, expected.pixels) << "redraw " << redraw;
        EXPECT_EQ(got.state, expected.state) << "redraw " << redraw;
    }
}

TEST_F(ModelCache, EachViewDrawsEveryModelItIsGiven)
{
    const std::string first = write_model(directory, "first", "1 0 0", "0 0 1");
    const std::string second = write_model(directory, "second", "0 1 0", "0 1 0");
    const int world = e2e::make_gl_window(size, size);
    set_view_state();
    const int screen = e2e::make_gl_window(size, size);
    set_view_state();
    // The same path twice, then another file: each choice is a fresh model.
    for (const std::string& path : {first, first, second, first}) {
        prepare_model(path.c_str());
        for (int window : {world, screen, world}) {
            glutSetWindow(window);
            const Outcome expected = immediate();
            const Outcome got = program();
            EXPECT_EQ(got.pixels, expected.pixels) << path << " in window " << window;
            EXPECT_EQ(got.state, expected.state) << path << " in window " << window;
            if (path == second)
                EXPECT_GT(pixels_where(got, 1), 200) << "the second model is all green";
            else
                EXPECT_EQ(pixels_where(got, 1), 0);
        }
    }
}

TEST_F(ModelCache, ModelWithoutMaterialsWarnsOnEveryRedraw)
{
    prepare_model(write_model(directory, "plain", "1 0 0", "0 0 1", false).c_str());
    e2e::make_gl_window(size, size);
    set_view_state();
    testing::internal::CaptureStdout();
    const Outcome first = program();
    const Outcome second = program();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string warning = "moxDraw() warning: material render mode requested with no materials defined.\n";
    EXPECT_EQ(out, warning + warning);
    EXPECT_EQ(first.pixels, second.pixels);
}

// A list that cannot be had: the model is drawn directly, exactly as moxDraw
// draws it, with one line saying so; the next redraws of the same model do
// not try again; the next model does.
struct ListFault {
    const char* name;
    bool no_list_names;
    bool lists_run_out_of_memory;
};

void PrintTo(const ListFault& c, std::ostream* os) { *os << c.name; }

class ModelCacheWithoutLists : public ModelCache, public testing::WithParamInterface<ListFault> {
protected:
    void TearDown() override
    {
        gl_faults = GlFaults{};
        ModelCache::TearDown();
    }
};

TEST_P(ModelCacheWithoutLists, DrawsDirectlyAndTriesAgainOnlyForTheNextModel)
{
    const std::string path = write_model(directory, "quad", "1 0 0", "0 0 1");
    prepare_model(path.c_str());
    e2e::make_gl_window(size, size);
    set_view_state();
    const Outcome expected = immediate();
    gl_faults.no_list_names = GetParam().no_list_names;
    gl_faults.lists_run_out_of_memory = GetParam().lists_run_out_of_memory;
    const GlFaults before = gl_faults;

    testing::internal::CaptureStderr();
    for (int redraw = 0; redraw < 3; ++redraw) {
        const Outcome got = program();
        EXPECT_EQ(got.pixels, expected.pixels) << "redraw " << redraw;
        EXPECT_EQ(got.state, expected.state) << "redraw " << redraw;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "draw_current_model(): out of memory compiling a display list of \"" + path +
                  "\"; drawing it directly.\n");
    EXPECT_EQ(gl_faults.lists_asked, before.lists_asked + 1) << "one try for the model, not one per redraw";
    EXPECT_EQ(gl_faults.lists_compiled,
              before.lists_compiled + (GetParam().lists_run_out_of_memory ? 1 : 0));

    // Memory is back: the next model gets its list and replays it.
    gl_faults.no_list_names = gl_faults.lists_run_out_of_memory = false;
    prepare_model(path.c_str());
    testing::internal::CaptureStderr();
    for (int redraw = 0; redraw < 2; ++redraw)
        EXPECT_EQ(program().pixels, expected.pixels) << "redraw " << redraw;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gl_faults.lists_asked, before.lists_asked + 2);
}

const ListFault list_faults[] = {
    {"no_list_name", true, false},
    {"out_of_memory_compiling", false, true},
};

std::string fault_name(const testing::TestParamInfo<ListFault>& fault) { return fault.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, ModelCacheWithoutLists, testing::ValuesIn(list_faults), fault_name);
