// The font table of select_bitmap_font, as rows that the first match
// decides (a family, a size or any, a font), against every pairing of
// names near the table's and sizes near its own.
#include "text/text.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr int any_size = INT_MIN;

struct FontRow {
    const char* family;  // nullptr: any name
    int size;            // any_size: any size
    void* font;
};

// The table in the order it is read: the first row whose family and size
// both match gives the font.
const FontRow font_table[] = {
    {"helvetica", 12, GLUT_BITMAP_HELVETICA_12},
    {"helvetica", 18, GLUT_BITMAP_HELVETICA_18},
    {"helvetica", any_size, GLUT_BITMAP_HELVETICA_10},
    {"times roman", 24, GLUT_BITMAP_TIMES_ROMAN_24},
    {"times roman", any_size, GLUT_BITMAP_TIMES_ROMAN_10},
    {"8x13", any_size, GLUT_BITMAP_8_BY_13},
    {"9x15", any_size, GLUT_BITMAP_9_BY_15},
    {nullptr, any_size, GLUT_BITMAP_HELVETICA_10},
};

void* font_from_table(const std::string& family, int size)
{
    for (const FontRow& row : font_table)
        if ((!row.family || family == row.family) && (row.size == any_size || row.size == size))
            return row.font;
    return nullptr;
}

}  // namespace

TEST(BitmapFont, StartsAsTimesRoman10)
{
    EXPECT_EQ(current_font, GLUT_BITMAP_TIMES_ROMAN_10);
}

// Names compared byte for byte and whole: other cases, a space more or a
// letter fewer, and names not in the table select Helvetica 10.
TEST(BitmapFont, EveryNameAndSizeAsTheTableHasIt)
{
    const char* const names[] = {"helvetica", "Helvetica", "HELVETICA", "helvetica ", " helvetica", "helvetic",
                                 "times roman", "Times Roman", "times  roman", "timesroman", "times roman ",
                                 "8x13", "8X13", "8x13 ", "9x15", "9x15\t", "courier", "", "x"};
    const int sizes[] = {INT_MIN + 1, -12, -1, 0, 1, 10, 11, 12, 13, 17, 18, 19, 23, 24, 25, 99, INT_MAX};
    for (const char* name : names)
        for (int size : sizes) {
            select_bitmap_font(name, size);
            EXPECT_EQ(current_font, font_from_table(name, size)) << '"' << name << "\" " << size;
            EXPECT_EQ(bitmap_font_for(name, size), current_font) << '"' << name << "\" " << size;
        }
}

// A selection stays until the next, whatever is asked of bitmap_font_for
// meanwhile.
TEST(BitmapFont, OnlySelectingChangesTheCurrentFont)
{
    select_bitmap_font("9x15", 1);
    EXPECT_EQ(bitmap_font_for("helvetica", 18), GLUT_BITMAP_HELVETICA_18);
    EXPECT_EQ(current_font, GLUT_BITMAP_9_BY_15);
    select_bitmap_font("times roman", 10);
    EXPECT_EQ(current_font, GLUT_BITMAP_TIMES_ROMAN_10);
}
