// Keyboard and menu commands: each changes shared state, then refreshes.
#include "app/commands.h"

#include "args/cells.h"
#include "scene/scene.h"
#include "windows/layout.h"

#include <cstdlib>

// Key presses and command-menu picks share one switch, since on_command_menu feeds its value back
// through on_key as a key code.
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
    // The menu registers 's', 'r' and 27, all of which fit an unsigned char; the 0 of a heading
    // reaches the default case.
    on_key(static_cast<unsigned char>(value), 0, 0);
}
