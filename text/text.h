// Bitmap text: one process-wide GLUT bitmap font and printf-style drawing.
#pragma once

extern void* current_font;  // GLUT bitmap font handle; GLUT_BITMAP_TIMES_ROMAN_10 at start

// GLUT bitmap font for a family name and size (names compared byte for byte).
void* bitmap_font_for(const char* name, int size);

// Makes bitmap_font_for(name, size) the current font.
void select_bitmap_font(const char* name, int size);

// Viewport over the whole window and a projection of one unit per pixel with
// the origin at the top-left corner and y down (GLUT's mouse coordinates);
// the modelview matrix is set to the identity and left selected.
void load_pixel_projection(int width, int height);

// Formats as printf into a 256-byte buffer (longer texts are cut at 255
// characters) and draws it in the current font with its baseline at (x, y)
// of the current window's projection, in the current colour.
void draw_text_at(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
