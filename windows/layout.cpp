// The window grid's upkeep, the captions and the one refresh path.
#include "windows/layout.h"

#include "text/text.h"
#include "views/frames.h"
#include "views/screen_view.h"
#include "views/world_view.h"

#include <GL/freeglut.h>

int main_window = 0;
int world_window = 0;
int screen_window = 0;
int command_window = 0;
int view_width = 256;
int view_height = 256;

void on_main_reshape(int width, int height)
{
    note_reshape(width, height);
    // The projection comes first, while the top-level window is current.
    load_pixel_projection(width, height);

    const GridLayout grid = compute_grid_layout(width, height);
    view_width = grid.view_width;
    view_height = grid.view_height;

    // Some GLUT versions apply a subwindow's new size only at its next
    // redisplay, so each one is posted.
    glutSetWindow(world_window);
    glutPositionWindow(grid.world.x, grid.world.y);
    glutReshapeWindow(grid.world.width, grid.world.height);
    glutPostRedisplay();
    glutSetWindow(screen_window);
    glutPositionWindow(grid.screen.x, grid.screen.y);
    glutReshapeWindow(grid.screen.width, grid.screen.height);
    glutPostRedisplay();
    glutSetWindow(command_window);
    glutPositionWindow(grid.command.x, grid.command.y);
    glutReshapeWindow(grid.command.width, grid.command.height);
    glutPostRedisplay();
}

void on_main_display()
{
    glClearColor(0.8f, 0.8f, 0.8f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3ub(0, 0, 0);
    select_bitmap_font("helvetica", 12);
    draw_text_at(25, 20, "World-space view");
    draw_text_at(view_width + 50, 20, "Screen-space view");
    draw_text_at(25, view_height + 45, "Command manipulation window");
    swap_frame();
}

void refresh_all_views()
{
    glutSetWindow(command_window);
    glutPostRedisplay();
    // These calls rebuild the views at the size they have: no resize.
    refreshing_views = true;
    glutSetWindow(world_window);
    on_world_reshape(view_width, view_height);
    glutPostRedisplay();
    glutSetWindow(screen_window);
    on_screen_reshape(view_width, view_height);
    glutPostRedisplay();
    refreshing_views = false;
}
