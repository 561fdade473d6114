// Bitmap text through GLUT's bitmap fonts.
#include "text/text.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

void* current_font = GLUT_BITMAP_TIMES_ROMAN_10;

// name must not be null, as strcmp reads it. An unknown size falls back to the family's 10 point
// font and an unknown name to Helvetica 10, so "times roman" at 18 gives Times Roman 10. The two
// fixed-width fonts ignore size.
void* bitmap_font_for(const char* name, int size)
{
    if (std::strcmp(name, "helvetica") == 0) {
        if (size == 12)
            return GLUT_BITMAP_HELVETICA_12;
        if (size == 18)
            return GLUT_BITMAP_HELVETICA_18;
        return GLUT_BITMAP_HELVETICA_10;
    }
    if (std::strcmp(name, "times roman") == 0)
        return size == 24 ? GLUT_BITMAP_TIMES_ROMAN_24 : GLUT_BITMAP_TIMES_ROMAN_10;
    if (std::strcmp(name, "8x13") == 0)
        return GLUT_BITMAP_8_BY_13;
    if (std::strcmp(name, "9x15") == 0)
        return GLUT_BITMAP_9_BY_15;
    return GLUT_BITMAP_HELVETICA_10;
}

void select_bitmap_font(const char* name, int size)
{
    current_font = bitmap_font_for(name, size);
}

void load_pixel_projection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing height as the bottom and 0 as the top turns the y axis downwards. Neither size may
    // be 0, or OpenGL rejects the projection.
    gluOrtho2D(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void draw_text_at(int x, int y, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer: longer texts are cut at 255.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // The raster position takes the colour current at this call, so glColor must come before it.
    glRasterPos2i(x, y);
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(current_font, static_cast<unsigned char>(*c));
}
