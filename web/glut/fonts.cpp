// GLUT's bitmap fonts: each glyph drawn as a bitmap at the raster position,
// which then moves on by the glyph's width, as freeglut draws them. The
// glyphs are freeglut's own, so the text is the native program's.
#include "web/glut/font_record.h"

#include <GL/freeglut.h>

extern "C" {
extern SFG_Font fgFontFixed8x13;
extern SFG_Font fgFontFixed9x15;
extern SFG_Font fgFontHelvetica10;
extern SFG_Font fgFontHelvetica12;
extern SFG_Font fgFontHelvetica18;
extern SFG_Font fgFontTimesRoman10;
extern SFG_Font fgFontTimesRoman24;
}

namespace {

const SFG_Font* font_of(void* font)
{
    if (font == GLUT_BITMAP_8_BY_13) return &fgFontFixed8x13;
    if (font == GLUT_BITMAP_9_BY_15) return &fgFontFixed9x15;
    if (font == GLUT_BITMAP_HELVETICA_10) return &fgFontHelvetica10;
    if (font == GLUT_BITMAP_HELVETICA_12) return &fgFontHelvetica12;
    if (font == GLUT_BITMAP_HELVETICA_18) return &fgFontHelvetica18;
    if (font == GLUT_BITMAP_TIMES_ROMAN_10) return &fgFontTimesRoman10;
    if (font == GLUT_BITMAP_TIMES_ROMAN_24) return &fgFontTimesRoman24;
    return nullptr;
}

}  // namespace

void glutBitmapCharacter(void* font, int character)
{
    const SFG_Font* f = font_of(font);
    if (!f || character < 1 || character >= f->Quantity)
        return;
    const GLubyte* glyph = f->Characters[character];
    glBitmap(glyph[0], f->Height, f->xorig, f->yorig, static_cast<float>(glyph[0]), 0.0f, glyph + 1);
}
