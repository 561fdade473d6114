// Redraw benchmark: one 256 x 256 GLUT window on the display (bench/run.sh
// starts a private Xvfb when none is set), the screen view's camera and
// lights, and four ways of sending the same prepared model.
#pragma once

#include <string>

struct DrawFigures {
    long triangles = 0;
    double immediate_ms = 0;  // moxDraw, smooth and material mode, every frame
    double program_ms = 0;    // draw_current_model, as both views redraw
    double list_ms = 0;       // the same calls compiled once into a display list
    double arrays_ms = 0;     // the same triangles through client vertex arrays
};

// False when DISPLAY names no display; note says which it is.
bool start_display(std::string& note);
// Closes the benchmark window.
void stop_display();

// Opens the benchmark window once; renderer gets GL_RENDERER and GL_VERSION.
bool open_draw_window(std::string& renderer);

// Loads path through prepare_model and times `frames` frames of each way.
DrawFigures measure_draw(const char* path, int frames);
