// Redraw benchmark. Every frame clears, draws the model under the screen
// view's camera, swaps and waits for the renderer to finish, so the time is
// what a user waits for on each drag event.
#include "bench/draw_bench.h"
#include "bench/timing.h"

#include "model/mox.h"
#include "scene/scene.h"
#include "views/screen_view.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// GLUT numbers windows from 1, so 0 can mean that none is open.
int window = 0;

// The screen view's own state: viewport, camera, the reset argument
// transform, depth test and light, as the program sets them.
void set_view_state() { on_screen_reshape(256, 256); }

// The matrix is saved and restored around draw, so a transform it applies to the current stack
// does not build up from frame to frame.
void frame(const std::function<void()>& draw)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    draw();
    glPopMatrix();
    glutSwapBuffers();
    glFinish();
}

// Per group: the material and the de-indexed normals and positions.
struct GroupArrays {
    // Points into the model's materials, so the model must outlive these arrays.
    const MoxMaterial* material;
    std::vector<float> interleaved;  // N3F_V3F
};

std::vector<GroupArrays> build_arrays(const MoxModel& model)
{
    std::vector<GroupArrays> out;
    for (const MoxGroup* group = model.groups.get(); group; group = group->next.get()) {
        GroupArrays arrays{&model.materials[group->material_index], {}};
        // Each triangle takes 3 corners of 6 floats, 18 in all: a group of 100 triangles reserves
        // 1800 floats, and the inserts below never reallocate.
        arrays.interleaved.reserve(static_cast<size_t>(group->triangle_count) * 18);
        for (uint32_t i = 0; i < group->triangle_count; ++i) {
            const MoxTriangle& t = model.triangles[group->triangle_list[i]];
            for (int k = 0; k < 3; ++k) {
                // Indices count whole vectors, so normal 5 starts at float 15. Widening before the
                // multiplication keeps a large index from wrapping at 32 bits.
                const float* n = &model.normals[3 * static_cast<size_t>(t.normal_index[k])];
                const float* v = &model.vertices[3 * static_cast<size_t>(t.vertex_index[k])];
                arrays.interleaved.insert(arrays.interleaved.end(), {n[0], n[1], n[2], v[0], v[1], v[2]});
            }
        }
        out.push_back(std::move(arrays));
    }
    return out;
}

void draw_arrays(const std::vector<GroupArrays>& groups)
{
    // While color material is on, the current color replaces the material parameters it tracks,
    // and the glMaterialfv calls below would lose their effect on those.
    glDisable(GL_COLOR_MATERIAL);
    for (const GroupArrays& group : groups) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, group.material->ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, group.material->diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, group.material->specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, group.material->shininess);
        // Stride 0 means tightly packed. The call also enables the normal and vertex arrays, which
        // stay on until the end of the function.
        glInterleavedArrays(GL_N3F_V3F, 0, group.interleaved.data());
        // The count is in vertices: two triangles hold 36 floats, giving 6.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(group.interleaved.size() / 6));
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

bool start_display(std::string& note)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // scripts/private-x.sh, which bench/run.sh runs the bench through when
    // no display is set, names the server it started.
    const bool own = std::getenv("PRIVATE_X_SERVER_PID") != nullptr;
    note = std::string(own ? "a private Xvfb " : "the display ") + display;
    return true;
}

void stop_display()
{
    if (window) {
        glutDestroyWindow(window);
        glutExit();
        window = 0;
    }
}

bool open_draw_window(std::string& renderer)
{
    if (window)
        return true;
    int argc = 1;
    char name[] = "orbilux_bench";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutInitWindowSize(256, 256);
    glutInitWindowPosition(0, 0);
    window = glutCreateWindow("orbilux bench");
    // freeglut insists on a display callback; this one is empty because frame draws directly.
    glutDisplayFunc([] {});
    // Handles pending window events without entering the main loop, which would not return here.
    for (int i = 0; i < 20; ++i)
        glutMainLoopEvent();
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    renderer = std::string(r ? r : "?") + ", OpenGL " + (v ? v : "?");
    return window != 0;
}

DrawFigures measure_draw(const char* path, int frames)
{
    glutSetWindow(window);
    // Must run first: it sets up current_model, which the next line dereferences.
    prepare_model(path);
    const MoxModel& model = *current_model;
    set_view_state();

    GLuint list = glGenLists(1);
    // GL_COMPILE records the calls without drawing them.
    glNewList(list, GL_COMPILE);
    moxDraw(&model, MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL);
    glEndList();
    std::vector<GroupArrays> arrays = build_arrays(model);

    struct Way {
        std::function<void()> draw;
        std::vector<double> samples;
    };
    // The order matters: the figures at the end pick their samples by index.
    Way ways[4] = {
        {[&] { moxDraw(&model, MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL); }, {}},
        {[] { draw_current_model(); }, {}},
        {[&] { glCallList(list); }, {}},
        {[&] { draw_arrays(arrays); }, {}},
    };
    // The ways take turns frame by frame, so that a drift of the machine's
    // load hits all of them alike; two untimed frames of each come first.
    for (Way& way : ways)
        for (int i = 0; i < 2; ++i)
            frame(way.draw);
    for (int i = 0; i < frames; ++i)
        for (Way& way : ways) {
            double start = now_ms();
            frame(way.draw);
            way.samples.push_back(now_ms() - start);
        }
    // Only after the last frame, as the third way calls this list.
    glDeleteLists(list, 1);

    DrawFigures figures;
    figures.triangles = model.triangle_count;
    figures.immediate_ms = median(ways[0].samples);
    figures.program_ms = median(ways[1].samples);
    figures.list_ms = median(ways[2].samples);
    figures.arrays_ms = median(ways[3].samples);
    return figures;
}
