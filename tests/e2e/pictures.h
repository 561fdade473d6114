// Pictures: screen pixels read back (menus included), compared, and waited
// for until they hold still or change.
#pragma once

#include "tests/e2e/program.h"
#include "tests/e2e/windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XImage;

namespace e2e {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::string to_string(Rgb c);

// A rectangle of screen pixels, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int count(Rgb c) const;                       // pixels exactly of colour c
    int count_if(const std::function<bool(Rgb)>& pred) const;
    bool save_ppm(const std::string& path) const; // for looking at a failure
};

// Reads screen pixels (menus included); in the Wayland session, those of the
// program's top-level window and its open menus (black where they do not
// reach).
Image grab(int x, int y, int width, int height);
Rgb pixel(int x, int y);

// Pixels in which two pictures of the same size differ.
int differing_pixels(const Image& a, const Image& b);
// Compares a region of the screen with a region of an image exactly.
bool same_pixels(const Image& screen, int sx, int sy, const Image& ref, int rx, int ry, int w, int h);

// Waits until region() has shown the same pixels for several polls in a row
// while every program the harness started, the window manager, the
// compositor and the X server sleep (so no drawing is on its way); leaves
// the last pixels in picture.
testing::AssertionResult wait_until_still(const std::function<Image()>& region, Image& picture,
                                          double timeout_s = 30.0);
// Waits until region() differs from before in at least min_changed pixels,
// then until it holds still as wait_until_still has it; leaves it in after.
testing::AssertionResult wait_for_change(const std::function<Image()>& region, const Image& before, Image& after,
                                         int min_changed = 1, double timeout_s = 30.0);

// Waits until the program, the window manager and the compositor are idle
// (all their threads asleep, no CPU time used for several polls), and the X
// server asleep, while the top-level window's client area has stood still
// on the screen, in place and pixels. Returns its place and leaves its
// pixels in picture. Fails, saying what still moved, when it never settles.
testing::AssertionResult wait_until_settled(Program& program, ScreenRect& place, Image& picture,
                                            double timeout_s = 30.0);

namespace detail {

// Copies an XImage's pixels into image at (dx, dy).
void copy_pixels(_XImage* shot, Image& image, int dx, int dy);

}  // namespace detail

}  // namespace e2e
