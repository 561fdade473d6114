// The command window (not yet written beyond its background).
#include "args/command_window.h"

#include "app/layout.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

// Gives the command window a pixel projection with y = 0 at the top edge and paints a cleared
// background; clicks and drags only ask for a redraw of the three subwindows.
void on_command_reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
}

void on_command_display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void on_command_mouse(int, int, int, int) { refresh_all_views(); }
void on_command_motion(int, int) { refresh_all_views(); }
