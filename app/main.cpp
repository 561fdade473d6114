// Orbilux: an interactive demonstration of glTranslatef, glRotatef and glScalef.
//
// One window, three subwindows:
//   World-space view (upper left)   the eye as a blue arrow with its axes, its
//                                   viewing volume and the model seen from outside
//   Screen-space view (upper right) the model through the eye's camera
//   Command manipulation window     the three calls as source text; press a
//                                   mouse button on an argument and drag up or
//                                   down to change it
//
// Keys (in any window):
//   Esc  quit
//   r    reset the ten arguments
//   s    swap the order of glTranslatef and glRotatef
//
// Right-button menus:
//   World-space view   Toggle model
//   Screen-space view  the seven sample models in data/
//   Command window     [s] Swap translate/rotate, [r] Reset parameters, Quit
//
// Run it from the project root: model paths are relative to the working
// directory (on Windows, the folder of the executable).
#include "app/startup.h"
#include "platform/platform.h"
#include "windows/layout.h"

#include <GL/freeglut.h>

int main(int argc, char** argv)
{
    // Each diagnostic line reaches a console, pipe or file as it is written,
    // in order with standard error's, and none is lost when the process is
    // killed; on Windows, from the folder of the executable.
    begin_program();
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(587, 587);
    glutInitWindowPosition(50, 50);
    glutInit(&argc, argv);
    create_windows();
    refresh_all_views();
    glutMainLoop();
    return 0;
}
