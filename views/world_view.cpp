// The world-space view: a fixed observer's look at the eye, its viewing
// volume and the model where the eye's modelview matrix puts it.
#include "views/world_view.h"

#include "scene/scene.h"
#include "views/frames.h"
#include "views/matrix.h"
#include "views/screen_view.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

double inverse_matrix[16];

namespace {

// Directional light from +z of the model's own axes.
const float light_position[4] = {0.0f, 0.0f, 1.0f, 0.0f};

// The eye as a blue arrow of length d towards the point it looks at, its
// letter just beyond the tip, and its own axes at 0.4 of their size.
void draw_eye_marker(double d)
{
    const float tip = static_cast<float>(-d);
    const float barb = static_cast<float>(-0.9 * d);
    glPushMatrix();
    glColor3ub(0, 0, 255);
    glBegin(GL_LINE_STRIP);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, tip);
    glVertex3f(0.1f, 0, barb);
    glVertex3f(-0.1f, 0, barb);
    glVertex3f(0, 0, tip);
    glVertex3f(0, 0.1f, barb);
    glVertex3f(0, -0.1f, barb);
    glVertex3f(0, 0, tip);
    glEnd();

    glColor3ub(255, 255, 0);
    glRasterPos3f(0, 0, static_cast<float>(-1.1 * d));
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, 'e');

    glScalef(0.4f, 0.4f, 0.4f);
    draw_axis_triad();
    glPopMatrix();
}

// The eye's viewing volume, drawn in the cube from -1 to 1 that the inverse
// projection maps onto it: z = -1 is the near plane, z = +1 the far plane.
void draw_viewing_volume()
{
    glColor3f(0.2f, 0.2f, 0.2f);
    glBegin(GL_QUADS);
    glVertex3i(1, 1, 1);
    glVertex3i(-1, 1, 1);
    glVertex3i(-1, -1, 1);
    glVertex3i(1, -1, 1);
    glEnd();

    glColor3ub(128, 196, 128);
    glBegin(GL_LINES);
    glVertex3i(1, 1, -1);
    glVertex3i(1, 1, 1);
    glVertex3i(-1, 1, -1);
    glVertex3i(-1, 1, 1);
    glVertex3i(-1, -1, -1);
    glVertex3i(-1, -1, 1);
    glVertex3i(1, -1, -1);
    glVertex3i(1, -1, 1);
    glEnd();

    // Last, so it blends over everything behind it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.2f, 0.2f, 0.4f, 0.5f);
    glBegin(GL_QUADS);
    glVertex3i(1, 1, -1);
    glVertex3i(-1, 1, -1);
    glVertex3i(-1, -1, -1);
    glVertex3i(1, -1, -1);
    glEnd();
    glDisable(GL_BLEND);
}

}  // namespace

void on_world_reshape(int width, int height)
{
    note_reshape(width, height);
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<double>(width) / height, 0.01, 256.0);

    // The observer: 5 units from the origin, 45 degrees to the +x side of +z.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(-45.0f, 0.0f, 1.0f, 0.0f);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    // Scale arguments scale the normals too; renormalising keeps the shading right.
    glEnable(GL_NORMALIZE);
}

void on_world_display()
{
    float to_look_at[3] = {look_at_point[0] - eye_position[0], look_at_point[1] - eye_position[1],
                           look_at_point[2] - eye_position[2]};
    const double d = normalize_vector(to_look_at);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The eye frame: the observer frame with the eye's view transform undone.
    glPushMatrix();
    glTranslated(0.0, 0.0, 2.0);

    if (show_model) {
        glEnable(GL_LIGHTING);
        glPushMatrix();
        glMultMatrixd(modelview_matrix);
        glLightfv(GL_LIGHT0, GL_POSITION, light_position);
        draw_current_model();
        glPopMatrix();
        glDisable(GL_LIGHTING);
    }

    glPushMatrix();
    draw_eye_marker(d);
    // projection_matrix is invertible for any view of 1 x 1 pixels or more.
    invert_matrix(projection_matrix, inverse_matrix);
    glMultMatrixd(inverse_matrix);
    draw_viewing_volume();
    glPopMatrix();

    glPopMatrix();
    swap_frame();
}
