/* The record GLUT's bitmap font data (freeglut's fg_font_data.c, taken at
 * build time from its source) fills in for each font, under the name that
 * file includes it by: a name, the number of glyphs, their height, each
 * glyph (its width, then its rows from the bottom up) and the origin. */
#pragma once

#include <GL/gl.h>
#include <stddef.h>

typedef struct tagSFG_Font SFG_Font;
struct tagSFG_Font {
    char* Name;
    int Quantity;
    int Height;
    const GLubyte** Characters;
    float xorig, yorig;
};
