// The screen-space view: the model through the eye's fixed perspective camera,
// under the user's translate, rotate and scale calls.
#include "views/screen_view.h"

#include "args/cells.h"
#include "views/frames.h"
#include "scene/scene.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

const float eye_position[3] = {0.0f, 0.0f, 2.0f};
const float look_at_point[3] = {0.0f, 0.0f, 0.0f};
const float up_vector[3] = {0.0f, 1.0f, 0.0f};
double projection_matrix[16];
double modelview_matrix[16];

void on_screen_reshape(int width, int height)
{
    note_reshape(width, height);
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<double>(width) / height, 0.5, 8.0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_matrix);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye_position[0], eye_position[1], eye_position[2],
              look_at_point[0], look_at_point[1], look_at_point[2],
              up_vector[0], up_vector[1], up_vector[2]);

    // Issued in the order the command window prints them, so the code on
    // screen is the code that runs.
    const ArgumentCell* t = translate_args;
    const ArgumentCell* r = rotate_args;
    if (rotate_first) {
        glRotatef(r[0].value, r[1].value, r[2].value, r[3].value);
        glTranslatef(t[0].value, t[1].value, t[2].value);
    } else {
        glTranslatef(t[0].value, t[1].value, t[2].value);
        glRotatef(r[0].value, r[1].value, r[2].value, r[3].value);
    }
    glScalef(scale_args[0].value, scale_args[1].value, scale_args[2].value);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_matrix);

    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Scale arguments scale the normals too; renormalising keeps the shading
    // of a scaled model as bright as the unscaled one.
    glEnable(GL_NORMALIZE);
}

void on_screen_display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The reshape routine left modelview_matrix (camera, then the argument
    // transform) on the stack: the model is drawn under exactly that, once.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    draw_current_model();
    glPopMatrix();
    swap_frame();
}
