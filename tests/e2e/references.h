// Pictures to compare the screen with, made apart from the program under
// test's window: the program's own picture on a bare server, and text and
// drawings of the test's own in GL windows on a second server.
#pragma once

#include "tests/e2e/pictures.h"

namespace e2e {

// What the program draws by itself at width x height on a bare X server, with
// no window manager: its top-level window's picture once it has settled
// there, in another instance on a server of its own (started on first use;
// one run per size). Empty when it never settles.
Image bare_server_picture(int width, int height);

// A GLUT window of the test process itself, width x height, double-buffered
// RGB with depth; it is made current and has been mapped. It stands on a
// second private server of its own, so it never covers the program's window. For tests that need a real OpenGL
// context (Mesa). glutInit runs once per process.
int make_gl_window(int width, int height);

// Draws text with the program's own bitmap-text routine in a window of the
// test's own: width x height, black background, the command window's
// projection (pixels from the top-left corner, y down), font by family and
// size, colour c, baseline at (x, y). Returns the window's pixels.
Image reference_text(int width, int height, const char* family, int size, Rgb c, int x, int y,
                     const char* text, Rgb background = Rgb{0, 0, 0});

}  // namespace e2e
