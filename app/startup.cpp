// Start-up: the four windows, their callbacks and the three menus.
#include "app/startup.h"

#include "app/commands.h"
#include "command/command_window.h"
#include "scene/scene.h"
#include "views/screen_view.h"
#include "views/world_view.h"
#include "windows/layout.h"
#include "windows/window_class.h"

#include <GL/freeglut.h>

// Connects GLUT to the handlers of the other modules: each window is created, then given its
// callbacks and, for the three subwindows, a right-button menu. The order matters because GLUT
// applies registrations to the current window and entries to the current menu, which are the ones
// created last.
void create_windows()
{
    main_window = glutCreateWindow("Orbilux");
    // Its context is current, so the class goes to the top-level window.
    set_window_class("orbilux");
    glutReshapeFunc(on_main_reshape);
    glutDisplayFunc(on_main_display);
    glutKeyboardFunc(on_key);

    world_window = glutCreateSubWindow(main_window, 25, 25, 256, 256);
    glutReshapeFunc(on_world_reshape);
    glutDisplayFunc(on_world_display);
    glutKeyboardFunc(on_key);
    glutCreateMenu(on_world_menu);
    glutAddMenuEntry("Toggle model", 'm');
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    // 306 is 25 + 256 + 25: the left margin, the first view and the gap.
    screen_window = glutCreateSubWindow(main_window, 306, 25, 256, 256);
    glutReshapeFunc(on_screen_reshape);
    glutDisplayFunc(on_screen_display);
    glutKeyboardFunc(on_key);
    glutCreateMenu(on_screen_menu);
    glutAddMenuEntry("Models", 0);
    glutAddMenuEntry("", 0);
    // The chosen value comes back to on_screen_menu, which searches the same table for the path.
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
    // 27 is the code of Esc, so Quit runs through on_command_menu into on_key and exits there.
    glutAddMenuEntry("Quit", 27);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}
