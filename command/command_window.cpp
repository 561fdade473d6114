// The command window: prints the three modelling calls with their argument
// values and routes presses and drags to the cells.
#include "command/command_window.h"

#include "args/cells.h"
#include "scene/scene.h"
#include "text/text.h"
#include "views/frames.h"
#include "windows/layout.h"

#include <GL/freeglut.h>

void on_command_reshape(int width, int height)
{
    note_reshape(width, height);
    // One unit per pixel, origin top left, y down: the mouse's coordinates.
    load_pixel_projection(width, height);
    glClearColor(0, 0, 0, 0);
}

void on_command_display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Rows follow the current order; hit tests until the next display use them.
    layout_cell_rows(rotate_first);
    const int rotate_y = rotate_row_y(rotate_first);
    const int translate_y = translate_row_y(rotate_first);

    glColor3ub(255, 255, 255);
    select_bitmap_font("helvetica", 18);
    draw_text_at(30, rotate_y, "glRotatef(");
    draw_text_at(170, rotate_y, ",");
    draw_text_at(230, rotate_y, ",");
    draw_text_at(290, rotate_y, ",");
    draw_text_at(350, rotate_y, ");");
    draw_text_at(10, translate_y, "glTranslatef(");
    draw_text_at(170, translate_y, ",");
    draw_text_at(230, translate_y, ",");
    draw_text_at(290, translate_y, ");");
    draw_text_at(38, scale_row_y, "glScalef(");
    draw_text_at(170, scale_row_y, ",");
    draw_text_at(230, scale_row_y, ",");
    draw_text_at(290, scale_row_y, ");");
    draw_text_at(41, 160, "glBegin(  . . .  );");
    draw_text_at(41, 200, " . . .");

    for (const ArgumentCell* cell : all_cells)
        draw_cell(*cell);

    if (selected_cell == 0) {
        glColor3ub(255, 255, 0);
        draw_text_at(help_line_x, help_line_y,
                     "Click on the arguments and move the mouse to modify values.");
    }
    swap_frame();
}

void on_command_mouse(int, int state, int x, int y)
{
    // Any button but the right one (which opens the menu) selects alike.
    cells_mouse_event(state == GLUT_DOWN, x, y);
    refresh_all_views();
}

void on_command_motion(int, int y)
{
    // Only vertical movement edits a value.
    cells_motion_event(y);
    refresh_all_views();
}
