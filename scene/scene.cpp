// The current model and the flags the views share with the commands.
#include "scene/scene.h"

#include "model/mox.h"
#include "platform/platform.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

std::unique_ptr<MoxModel> current_model;
bool rotate_first = false;
bool show_model = true;

const ModelEntry model_table[7] = {
    {"Soccerball", 's', "data/soccerball.obj"},
    {"Figure", 'a', "data/figure.obj"},
    {"F-16 Jet", 'j', "data/f-16.obj"},
    {"Dolphins", 'd', "data/dolphins.obj"},
    {"Flowers", 'f', "data/flowers.obj"},
    {"Porsche", 'p', "data/porsche.obj"},
    {"Rose", 'r', "data/rose+vase.obj"},
};
const char* const default_model_path = "data/porsche.obj";

namespace {

// Each 3D view has a rendering context of its own, so each keeps its own
// display list of the current model, compiled from moxDraw on the view's
// first redraw after the model changed. Replaying the list makes the same
// calls and leaves the same state behind as drawing immediately, at a
// fraction of the cost per redraw. A list is replayed only for the model it
// was compiled from: prepare_model numbers the models it makes current, and
// only it changes current_model.
struct ViewList {
    int window = 0;
    GLuint list = 0;
    unsigned generation = 0;  // the model the list was compiled from
    // The model whose list could not be had in this window: drawn directly
    // from then on, without trying again, until another model is current.
    unsigned unlisted = 0;
};

unsigned model_generation = 0;  // prepare_model's count of models made current
std::vector<ViewList> view_lists;

[[noreturn]] void out_of_memory(const char* what, const char* path)
{
    std::fprintf(stderr, "prepare_model(): out of memory %s \"%s\".\n", what, path);
    end_after_failure(1);
}

// Clears the context's error flags (at most one per kind of error).
void clear_gl_errors()
{
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool gl_out_of_memory()
{
    bool out = false;
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        out = out || error == GL_OUT_OF_MEMORY;
    }
    return out;
}

void give_up_list(ViewList* view, const MoxModel& model)
{
    if (view->list)
        glDeleteLists(view->list, 1);
    view->list = 0;
    view->unlisted = model_generation;
    std::fprintf(stderr,
                 "draw_current_model(): out of memory compiling a display list of \"%s\"; drawing it directly.\n",
                 model.path.c_str());
}

}  // namespace

void prepare_model(const char* path)
{
    // Release the model being replaced first, so two never coexist in memory.
    current_model.reset();
    std::unique_ptr<MoxModel> model;
    try {
        model = moxReadOBJ(path);
    } catch (const MoxFailure& failure) {
        // The library has printed its one line; end as it asks.
        end_after_failure(failure.status);
    } catch (const std::bad_alloc&) {
        out_of_memory("reading", path);
    }
    if (!model)
        end_after_failure(1);  // no model is a failure, never success
    try {
        moxPrepareModel(model.get());
    } catch (const std::bad_alloc&) {
        out_of_memory("preparing", path);
    }
    current_model = std::move(model);
    ++model_generation;
}

void draw_current_model()
{
    if (!current_model)
        prepare_model(default_model_path);
    const MoxModel& model = *current_model;
    const unsigned mode = MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL;

    const int window = glutGetWindow();
    ViewList* view = nullptr;
    for (ViewList& entry : view_lists)
        if (entry.window == window)
            view = &entry;
    // A model that moxDraw warns about is drawn directly, so that its
    // warnings still come with every redraw.
    if (window == 0 || model.normals.empty() || model.materials.empty()) {
        if (view && view->list) {
            glDeleteLists(view->list, 1);
            view->list = 0;
        }
        moxDraw(&model, mode);
        return;
    }
    if (!view) {
        view_lists.push_back(ViewList{window});
        view = &view_lists.back();
    }
    if (view->list == 0 || view->generation != model_generation) {
        if (view->list)
            glDeleteLists(view->list, 1);
        view->list = 0;
        // Inside a list that the caller is compiling, or for a model whose
        // list could not be had, the calls go out as they are.
        GLint compiling = 0;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        if (compiling != 0 || view->unlisted == model_generation) {
            moxDraw(&model, mode);
            return;
        }
        view->list = glGenLists(1);
        if (view->list == 0) {
            give_up_list(view, model);
            moxDraw(&model, mode);
            return;
        }
        clear_gl_errors();
        glNewList(view->list, GL_COMPILE);
        moxDraw(&model, mode);
        glEndList();
        // A list cut short by exhausted memory draws only part of the model.
        if (gl_out_of_memory()) {
            give_up_list(view, model);
            moxDraw(&model, mode);
            return;
        }
        view->generation = model_generation;
    }
    glCallList(view->list);
}
