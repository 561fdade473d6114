// Screen pixels: from the root window, or in the Wayland session from the
// program's own windows; and the waits for a picture at rest.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/pictures.h"

#include "tests/e2e/server.h"
#include "tests/e2e/waits.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace e2e {

namespace {

// Polls in a row with nothing changed that make a region still.
constexpr int still_polls = 3;

// Copies the part of a screen rectangle (its corner at x, y) that window w
// covers, read from the window itself, into image.
void copy_from_window(Image& image, int x, int y, Window w)
{
    XWindowAttributes a;
    int wx, wy;
    Window child;
    // XGetImage raises BadMatch for a window that isn't viewable, so such a window is left out.
    // The translation gives the rectangle's corner in the window's own coordinates, negative where
    // the rectangle starts left of or above the window.
    if (!w || !XGetWindowAttributes(display(), w, &a) || a.map_state != IsViewable ||
        !XTranslateCoordinates(display(), detail::root(), w, x, y, &wx, &wy, &child))
        return;
    // Clips the rectangle to the window, since XGetImage rejects one that reaches past its edges.
    // For a 100x100 picture whose corner is 10 pixels left of and above a 640x480 window, wx and
    // wy are -10, so columns and rows 0 to 89 are read and land at offset 10 in the picture.
    const int left = std::max(0, wx), top = std::max(0, wy);
    const int right = std::min(a.width, wx + image.width), bottom = std::min(a.height, wy + image.height);
    if (left >= right || top >= bottom)
        return;
    if (XImage* shot = XGetImage(display(), w, left, top, right - left, bottom - top, AllPlanes, ZPixmap)) {
        detail::copy_pixels(shot, image, left - wx, top - wy);
        XDestroyImage(shot);
    }
    sync();
}

// A screen rectangle as the program's windows show it: its top-level
// window, and over it the menus that are open; black elsewhere.
void grab_from_windows(Image& image, int x, int y)
{
    copy_from_window(image, x, y, find_window("Orbilux"));
    sync();
    // The menus come after the top-level window so that their pixels overwrite its own where they
    // overlap.
    for (Window menu : detail::toplevels_named("freeglut menu"))
        copy_from_window(image, x, y, menu);
    sync();
}

}  // namespace

std::string to_string(Rgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

int Image::count(Rgb c) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += (p == c);
    return n;
}

int Image::count_if(const std::function<bool(Rgb)>& pred) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += pred(p) ? 1 : 0;
    return n;
}

bool Image::save_ppm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    // Binary PPM: a text header with the size and the highest channel value, then three bytes a
    // pixel, row by row. A file that can't be opened leaves the stream failed, so the result is
    // false.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const Rgb& p : pixels)
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    return static_cast<bool>(out);
}

namespace detail {

// Writes the whole of shot into image with its top-left corner at (dx, dy). Nothing is clipped
// here, so the caller must make sure that it fits.
void copy_pixels(XImage* shot, Image& image, int dx, int dy)
{
    // The usual 24-bit screen, 32 bits a pixel: read the pixels in place.
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst && shot->red_mask == 0xff0000 &&
                        shot->green_mask == 0xff00 && shot->blue_mask == 0xff;
    for (int row = 0; row < shot->height; ++row) {
        Rgb* out = &image.pixels[static_cast<size_t>(dy + row) * image.width + dx];
        if (direct) {
            // Rows start bytes_per_line apart, which can be more than four times the width. With
            // the low byte first, a pixel's bytes stand as blue, green, red and an unused one.
            const auto* line = reinterpret_cast<const uint8_t*>(shot->data + static_cast<size_t>(row) * shot->bytes_per_line);
            for (int col = 0; col < shot->width; ++col)
                out[col] = Rgb{line[4 * col + 2], line[4 * col + 1], line[4 * col]};
            continue;
        }
        for (int col = 0; col < shot->width; ++col) {
            unsigned long p = XGetPixel(shot, col, row);
            out[col] = Rgb{static_cast<uint8_t>((p & shot->red_mask) >> 16),
                           static_cast<uint8_t>((p & shot->green_mask) >> 8),
                           static_cast<uint8_t>(p & shot->blue_mask)};
        }
    }
}

}  // namespace detail

Image grab(int x, int y, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    // Black from the start, because whatever isn't read stays as it is here: the parts no window
    // covers, or the whole picture when XGetImage returns null.
    image.pixels.assign(static_cast<size_t>(width) * height, Rgb{0, 0, 0});
    if (wayland_session()) {
        grab_from_windows(image, x, y);
        return image;
    }
    if (XImage* shot = XGetImage(display(), detail::root(), x, y, width, height, AllPlanes, ZPixmap)) {
        detail::copy_pixels(shot, image, 0, 0);
        XDestroyImage(shot);
    }
    return image;
}

Rgb pixel(int x, int y) { return grab(x, y, 1, 1).at(0, 0); }

int differing_pixels(const Image& a, const Image& b)
{
    // Pictures of different sizes count as differing everywhere, by the larger area: an empty one
    // against 640x480 gives 307200. Two empty pictures give 0.
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += !(a.pixels[i] == b.pixels[i]);
    return n;
}

bool same_pixels(const Image& screen, int sx, int sy, const Image& ref, int rx, int ry, int w, int h)
{
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (!(screen.at(sx + col, sy + row) == ref.at(rx + col, ry + row)))
                return false;
    return true;
}

testing::AssertionResult wait_until_still(const std::function<Image()>& region, Image& picture, double timeout_s)
{
    // Whatever the caller left in picture must go, or the first poll would be compared with it.
    picture = Image{};
    std::string seen;
    const bool still = detail::wait_quiet([&] {
        Image now = region();
        // With no earlier picture to match, the first poll counts as changed in full. An empty
        // picture counts as 1, so it never passes as still.
        const int changed = picture.pixels.empty() ? std::max(1, now.width * now.height) : differing_pixels(now, picture);
        picture = std::move(now);
        return changed;
    }, still_polls, timeout_s, seen);
    if (still)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "awaited a picture that holds still while every process sleeps for "
                                       << detail::seconds_text(timeout_s) << "; at the last poll " << seen;
}

testing::AssertionResult wait_for_change(const std::function<Image()>& region, const Image& before, Image& after,
                                         int min_changed, double timeout_s)
{
    int changed = 0;
    const bool differs = wait_until([&] {
        after = region();
        changed = differing_pixels(after, before);
        return changed >= min_changed;
    }, timeout_s);
    if (!differs)
        return testing::AssertionFailure() << "awaited a change of at least " << min_changed << " pixels for "
                                           << detail::seconds_text(timeout_s) << "; " << changed << " changed";
    // The first difference may catch the program in mid-drawing, so the picture must also come to
    // rest. This second wait has the whole timeout_s again and replaces after with the picture at
    // rest.
    if (testing::AssertionResult still = wait_until_still(region, after, timeout_s); !still)
        return still;
    // Counted anew, as a passing change can undo itself: 64 pixels seen changed above but only 3
    // left at rest fail a wait for 5.
    changed = differing_pixels(after, before);
    if (changed < min_changed)
        return testing::AssertionFailure() << "the picture changed, then came to rest " << changed
                                           << " pixels off the one before (at least " << min_changed << " awaited)";
    return testing::AssertionSuccess();
}

testing::AssertionResult wait_until_settled(Program& program, ScreenRect& place, Image& picture, double timeout_s)
{
    // More polls than for a region: a window manager and a compositor take
    // their turns after the program.
    constexpr int settle_polls = 8;
    picture = Image{};
    place = ScreenRect{};
    std::string seen;
    const bool settled = detail::wait_quiet([&] {
        if (!running(program))
            return -1;
        const ScreenRect now = locate_toplevel();
        Image shot = now.width > 0 ? grab(now.x, now.y, now.width, now.height) : Image{};
        int changed = differing_pixels(shot, picture);
        // A window that moved without a changed pixel hasn't settled, and two polls without a
        // window would compare as equal; both count as at least 1 changed.
        if (!(now == place) || now.width == 0)
            changed = std::max(changed, 1);
        picture = std::move(shot);
        place = now;
        return changed;
    }, settle_polls, timeout_s, seen);
    if (settled)
        return testing::AssertionSuccess();
    // Asked before the timeout's message, so that a program that ended is reported with its
    // status, not as a window that never settled.
    if (!running(program))
        return testing::AssertionFailure() << "the program ended with status " << program.status
                                           << " while its window was awaited to settle";
    return testing::AssertionFailure() << "awaited the window to settle for " << detail::seconds_text(timeout_s)
                                       << "; it stood at " << place.width << "x" << place.height << "+" << place.x
                                       << "+" << place.y << ", and at the last poll " << seen;
}

}  // namespace e2e
