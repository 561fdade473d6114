// Setting the running program to an exercise through real input, and the
// pictures of its two 3D views.
#pragma once

#include "tests/e2e/harness.h"
#include "tests/lessons/exercises.h"

#include <string>

namespace lessons {

// What the program shows as far as the input sent so far decides it: the ten
// values live in this process's own copies of the program's cells, which
// replay every press, drag and key sent to the program.
struct Session {
    bool rotate_first = false;
    bool first = true;  // nothing sent yet: the default model may still be loading
};

// Brings the program from the previous exercise (or from start-up) to this
// one: 'r' (and 's' if the order is swapped) back to the start values, one
// vertical drag on each value that differs, then the exercise's keys. Waits
// until the command window prints the expected values and both views have
// held still. False with a one-line message when a value cannot be reached
// by drags or the program never shows it.
bool set_up_exercise(Session& session, const Exercise& exercise, std::string& error);

// The world-space and the screen-space view side by side with their
// captions, and below them the command window down to its glScalef row, as
// the top-level window shows them at its start-up size.
constexpr int picture_x = 13, picture_y = 6, picture_width = 561;
int picture_height();
e2e::Image grab_views();

// PNG files of 8-bit RGB pictures.
bool write_png(const e2e::Image& image, const std::string& path);
bool read_png(const std::string& path, e2e::Image& image);

// Pixels where some channel differs by more than a rasteriser's rounding;
// every pixel counts when the sizes differ. Also writes a picture of them
// (differing pixels white, the rest dimmed) when diff is not null.
constexpr int channel_tolerance = 16;
constexpr int pixel_tolerance = 40;
int count_differences(const e2e::Image& a, const e2e::Image& b, e2e::Image* diff = nullptr);

}  // namespace lessons
