// What the views share with the commands: the current model, the order of
// the translate and rotate calls, and whether the world view shows the model.
// Knows no window of the program.
#pragma once

#include <memory>

struct MoxModel;

extern std::unique_ptr<MoxModel> current_model;  // none until a 3D view is first drawn
extern bool rotate_first;  // false: glTranslatef before glRotatef
extern bool show_model;    // whether the world-space view draws the model

// Model-menu values and their files, in menu order.
struct ModelEntry {
    const char* label;
    int value;
    const char* path;
};
extern const ModelEntry model_table[7];
extern const char* const default_model_path;  // "data/porsche.obj"

// Reads, fits and prepares the model at path and makes it current_model,
// releasing the model it replaces. A read failure ends the process, and so
// does exhausted memory (one line on standard error, status 1).
void prepare_model(const char* path);

// Draws current_model (loading the default model first if there is none)
// with smooth shading and materials, under the caller's matrices and lights.
// Each window replays a display list of moxDraw's calls, compiled again after
// prepare_model changes the model. Where a list cannot be compiled (no list
// name, or GL_OUT_OF_MEMORY), one line on standard error says so and that
// window draws the model directly until the model changes.
void draw_current_model();
