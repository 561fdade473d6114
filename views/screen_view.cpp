// The screen-space view (not yet written beyond its background).
#include "views/screen_view.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

const float eye_position[3] = {0.0f, 0.0f, 2.0f};
const float look_at_point[3] = {0.0f, 0.0f, 0.0f};
const float up_vector[3] = {0.0f, 1.0f, 0.0f};
double projection_matrix[16];
double modelview_matrix[16];

void on_screen_reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<double>(width) / height, 0.5, 8.0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_matrix);
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
}

void on_screen_display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}
