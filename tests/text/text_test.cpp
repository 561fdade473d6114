// The font table of select_bitmap_font.
#include "text/text.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

TEST(BitmapFont, StartsAsTimesRoman10)
{
    EXPECT_EQ(current_font, GLUT_BITMAP_TIMES_ROMAN_10);
}

TEST(BitmapFont, TableOfNamesAndSizes)
{
    struct Case {
        const char* name;
        int size;
        void* font;
    };
    const Case cases[] = {
        {"helvetica", 12, GLUT_BITMAP_HELVETICA_12},
        {"helvetica", 18, GLUT_BITMAP_HELVETICA_18},
        {"helvetica", 10, GLUT_BITMAP_HELVETICA_10},
        {"helvetica", 24, GLUT_BITMAP_HELVETICA_10},
        {"Helvetica", 12, GLUT_BITMAP_HELVETICA_10},  // case matters
        {"times roman", 24, GLUT_BITMAP_TIMES_ROMAN_24},
        {"times roman", 12, GLUT_BITMAP_TIMES_ROMAN_10},
        {"8x13", 99, GLUT_BITMAP_8_BY_13},
        {"9x15", 0, GLUT_BITMAP_9_BY_15},
        {"courier", 12, GLUT_BITMAP_HELVETICA_10},
        {"helvetica ", 12, GLUT_BITMAP_HELVETICA_10},  // whole string compared
        {"", 18, GLUT_BITMAP_HELVETICA_10},
    };
    for (const Case& c : cases) {
        select_bitmap_font(c.name, c.size);
        EXPECT_EQ(current_font, c.font) << '"' << c.name << "\" " << c.size;
    }
}
