// Keyboard and menu commands, and the current model.
#include "app/commands.h"

#include "app/layout.h"
#include "args/cells.h"
#include "model/mox.h"

#include <cstdio>
#include <cstdlib>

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

void on_key(unsigned char key, int, int)
{
    switch (key) {
    case 27:
        std::exit(0);
    case 'r':
        reset_cell_values();
        break;
    case 's':
        rotate_first = !rotate_first;
        break;
    default:
        break;
    }
    refresh_all_views();
}

void on_world_menu(int value)
{
    if (value == 'm')
        show_model = !show_model;
    refresh_all_views();
}

void on_screen_menu(int value)
{
    for (const ModelEntry& entry : model_table) {
        if (entry.value == value) {
            prepare_model(entry.path);
            break;
        }
    }
    refresh_all_views();
}

void on_command_menu(int value)
{
    on_key(static_cast<unsigned char>(value), 0, 0);
}

void prepare_model(const char* path)
{
    // Release the model being replaced first, so two never coexist in memory.
    current_model.reset();
    std::unique_ptr<MoxModel> model;
    try {
        model = moxReadOBJ(path);
    } catch (const MoxFailure& failure) {
        // The library has printed its one line; end as it asks.
        std::exit(failure.status);
    }
    if (!model)
        std::exit(1);  // no model is a failure, never success
    moxFitUnitCube(model.get());
    moxFaceNormals(model.get());
    moxVertexNormals(model.get(), 90.0f);
    current_model = std::move(model);
}

void draw_current_model()
{
    if (!current_model)
        prepare_model(default_model_path);
    moxDraw(current_model.get(), MOX_RENDER_SMOOTH | MOX_RENDER_MATERIAL);
}
