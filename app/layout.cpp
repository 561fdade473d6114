// Start-up, the window grid and the one refresh path.
#include "app/layout.h"

#include "app/commands.h"
#include "app/text.h"
#include "args/command_window.h"
#include "views/screen_view.h"
#include "views/world_view.h"

#include <GL/freeglut.h>

#include <algorithm>

// Builds the four GLUT windows and keeps their sizes and contents in step. create_windows stores
// the window ids by which the later routines select a window. A resize of the top-level window
// goes through compute_grid_layout, which yields the stored view size and the places of the three
// subwindows. refresh_all_views then reuses that size, so the ids have to be set before a reshape
// or refresh runs.
int main_window = 0;
int world_window = 0;
int screen_window = 0;
int command_window = 0;
int view_width = 256;
int view_height = 256;

GridLayout compute_grid_layout(int width, int height)
{
    GridLayout grid;
    // 75 pixels go to the margins and the gap; an odd leftover pixel goes to
    // the right or bottom margin. Below 77 pixels the views stay 1 pixel.
    grid.view_width = std::max(1, static_cast<int>((width - 75) * 0.5));
    // A height of 587 gives (587 - 75) * 0.5 = 256; 588 gives 256.5, which the cast cuts to 256.
    grid.view_height = std::max(1, static_cast<int>((height - 75) * 0.5));
    grid.world = {25, 25, grid.view_width, grid.view_height};
    grid.screen = {grid.view_width + 50, 25, grid.view_width, grid.view_height};
    // The width spans both views and the gap: 2 * 256 + 25 = 537 for 256-pixel views, from x = 25
    // to 562.
    grid.command = {25, grid.view_height + 50, 2 * grid.view_width + 25, grid.view_height};
    grid.world_caption_x = 25;
    grid.world_caption_y = 20;
    grid.screen_caption_x = grid.view_width + 50;
    grid.screen_caption_y = 20;
    grid.command_caption_x = 25;
    grid.command_caption_y = grid.view_height + 45;
    return grid;
}

void create_windows()
{
    main_window = glutCreateWindow("Orbilux");
    glutReshapeFunc(on_main_reshape);
    glutDisplayFunc(on_main_display);
    glutKeyboardFunc(on_key);

    // Creating a subwindow also makes it current, and GLUT registers callbacks on the current
    // window, so each block has to follow its own creation call.
    world_window = glutCreateSubWindow(main_window, 25, 25, 256, 256);
    glutReshapeFunc(on_world_reshape);
    glutDisplayFunc(on_world_display);
    glutKeyboardFunc(on_key);
    glutCreateMenu(on_world_menu);
    glutAddMenuEntry("Toggle model", 'm');
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    screen_window = glutCreateSubWindow(main_window, 306, 25, 256, 256);
    glutReshapeFunc(on_screen_reshape);
    glutDisplayFunc(on_screen_display);
    glutKeyboardFunc(on_key);
    glutCreateMenu(on_screen_menu);
    glutAddMenuEntry("Models", 0);
    glutAddMenuEntry("", 0);
    for (const ModelEntry& entry : model_table)
        glutAddMenuEntry(entry.label, entry.value);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    command_window = glutCreateSubWindow(main_window, 306, 306, 256, 256);
    glutReshapeFunc(on_command_reshape);
    glutDisplayFunc(on_command_display);
    glutMotionFunc(on_command_motion);
    glutMouseFunc(on_command_mouse);
    glutKeyboardFunc(on_key);
    glutCreateMenu(on_command_menu);
    glutAddMenuEntry("Projection", 0);
    glutAddMenuEntry("", 0);
    glutAddMenuEntry("[s]  Swap translate/rotate", 's');
    glutAddMenuEntry("[r]  Reset parameters", 'r');
    glutAddMenuEntry("", 0);
    glutAddMenuEntry("Quit", 27);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void on_main_reshape(int width, int height)
{
    // The projection comes first, while the top-level window is current.
    load_pixel_projection(width, height);

    const GridLayout grid = compute_grid_layout(width, height);
    // Stored for refresh_all_views and on_main_display, which use the size without computing the
    // grid again.
    view_width = grid.view_width;
    view_height = grid.view_height;

    glutSetWindow(world_window);
    glutPositionWindow(grid.world.x, grid.world.y);
    glutReshapeWindow(grid.world.width, grid.world.height);
    glutSetWindow(screen_window);
    glutPositionWindow(grid.screen.x, grid.screen.y);
    glutReshapeWindow(grid.screen.width, grid.screen.height);
    glutSetWindow(command_window);
    glutPositionWindow(grid.command.x, grid.command.y);
    glutReshapeWindow(grid.command.width, grid.command.height);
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
    glutSwapBuffers();
}

void refresh_all_views()
{
    glutSetWindow(command_window);
    glutPostRedisplay();
    glutSetWindow(world_window);
    // This is a direct call, not one made by GLUT, so the window has to be selected first: GL
    // calls act on the context of the current window.
    on_world_reshape(view_width, view_height);
    glutPostRedisplay();
    glutSetWindow(screen_window);
    on_screen_reshape(view_width, view_height);
    glutPostRedisplay();
}
