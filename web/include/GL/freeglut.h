// GLUT for the browser build: the calls the program makes, with freeglut's
// names and values. web/glut implements them: the page is the top-level
// window, each window a canvas with a WebGL context of its own, menus HTML
// elements, the event loop the browser's.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus
extern "C" {
#endif

// Display modes
#define GLUT_RGB 0
#define GLUT_RGBA 0
#define GLUT_SINGLE 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16

// Mouse buttons and their states
#define GLUT_LEFT_BUTTON 0
#define GLUT_MIDDLE_BUTTON 1
#define GLUT_RIGHT_BUTTON 2
#define GLUT_DOWN 0
#define GLUT_UP 1

// The bitmap fonts, as handles
#define GLUT_BITMAP_9_BY_15 ((void*)0x0002)
#define GLUT_BITMAP_8_BY_13 ((void*)0x0003)
#define GLUT_BITMAP_TIMES_ROMAN_10 ((void*)0x0004)
#define GLUT_BITMAP_TIMES_ROMAN_24 ((void*)0x0005)
#define GLUT_BITMAP_HELVETICA_10 ((void*)0x0006)
#define GLUT_BITMAP_HELVETICA_12 ((void*)0x0007)
#define GLUT_BITMAP_HELVETICA_18 ((void*)0x0008)

// Start and the event loop
void glutInit(int* argc, char** argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowSize(int width, int height);
void glutInitWindowPosition(int x, int y);
void glutMainLoop(void);

// Windows
int glutCreateWindow(const char* title);
int glutCreateSubWindow(int window, int x, int y, int width, int height);
void glutSetWindow(int window);
int glutGetWindow(void);
void glutPositionWindow(int x, int y);
void glutReshapeWindow(int width, int height);
void glutPostRedisplay(void);
void glutSwapBuffers(void);

// Callbacks of the current window, and timers
void glutReshapeFunc(void (*callback)(int width, int height));
void glutDisplayFunc(void (*callback)(void));
void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
void glutMouseFunc(void (*callback)(int button, int state, int x, int y));
void glutMotionFunc(void (*callback)(int x, int y));
void glutTimerFunc(unsigned int milliseconds, void (*callback)(int value), int value);

// Pop-up menus
int glutCreateMenu(void (*callback)(int value));
void glutAddMenuEntry(const char* label, int value);
void glutAttachMenu(int button);

// Bitmap text
void glutBitmapCharacter(void* font, int character);

#ifdef __cplusplus
}
#endif
