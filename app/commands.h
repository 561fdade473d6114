// Keyboard and menu commands, and the current model.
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

// Keyboard callback of all four windows: Esc quits with status 0, 'r' resets
// the ten values, 's' swaps translate and rotate; every other key only refreshes.
void on_key(unsigned char key, int x, int y);
// World menu: 'm' ("Toggle model") flips show_model; then refreshes.
void on_world_menu(int value);
// Model menu: a model_table value loads that file afresh; then refreshes.
void on_screen_menu(int value);
// Command menu: acts as if the value had been typed.
void on_command_menu(int value);

// Reads, fits and prepares the model at path and makes it current_model,
// releasing the model it replaces. A read failure ends the process.
void prepare_model(const char* path);

// Draws current_model (loading the default model first if there is none)
// with smooth shading and materials, under the caller's matrices and lights.
// Each window replays a display list of moxDraw's calls, compiled again after
// prepare_model changes the model.
void draw_current_model();
