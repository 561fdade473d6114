// The window grid, the captions and quitting, as a user sees them.
#include "windows/grid.h"
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using e2e::Rgb;

namespace {

const Rgb grey{204, 204, 204};
const Rgb black{0, 0, 0};
const Rgb dark_grey{51, 51, 51};

// Screen position of a point of the top-level window.
int sx(int x) { return e2e::toplevel_x + x; }
int sy(int y) { return e2e::toplevel_y + y; }

// A 3D view draws its scene inside; its left columns (10 of 256, in
// proportion) stay background c (the scene stands away from them), it
// reaches its right edge, and grey margin surrounds it. (Above it stands a
// caption, so the row above is not tested.)
bool view_shows(const WindowRect& r, Rgb c)
{
    const int columns = std::max(1, r.width * 10 / 256);
    const e2e::Image left = e2e::grab(sx(r.x), sy(r.y), columns, r.height);
    if (left.count(c) != columns * r.height)
        return false;
    const int mid = sy(r.y + r.height / 2);
    return e2e::pixel(sx(r.x - 1), mid) == grey && e2e::pixel(sx(r.x + r.width), mid) == grey &&
           !(e2e::pixel(sx(r.x + r.width - 1), mid) == grey) &&
           e2e::pixel(sx(r.x + 5), sy(r.y + r.height - 1)) == c &&
           e2e::pixel(sx(r.x + r.width / 2), sy(r.y + r.height)) == grey;
}

// The command window prints text from x 10 on, and its longest line ends
// short of its right edge at the start-up width or more: its left 10 and
// (that wide) right 5 columns stay black, and grey margin surrounds it.
bool command_window_shows(const WindowRect& r)
{
    const e2e::Image left = e2e::grab(sx(r.x), sy(r.y), 10, r.height);
    const e2e::Image right = e2e::grab(sx(r.x + r.width - 5), sy(r.y), 5, r.height);
    if (left.count(black) != 10 * r.height || (r.width >= 537 && right.count(black) != 5 * r.height))
        return false;
    const int mid = sy(r.y + r.height / 2);
    return e2e::pixel(sx(r.x - 1), mid) == grey && e2e::pixel(sx(r.x + r.width), mid) == grey &&
           e2e::pixel(sx(r.x + 5), sy(r.y + r.height)) == grey;
}

// The grid of a top-level window of width x height shows on the screen:
// grey margins, black world view, dark grey screen view, black command window.
bool grid_shows(int width, int height)
{
    const GridLayout g = compute_grid_layout(width, height);
    return view_shows(g.world, black) && view_shows(g.screen, dark_grey) &&
           command_window_shows(g.command) && e2e::pixel(sx(2), sy(2)) == grey &&
           e2e::pixel(sx(width - 2), sy(height - 2)) == grey;
}

// The three captions stand where the layout puts them, pixel for pixel as
// the program's own text routine draws them.
bool captions_show(int width, int height)
{
    const GridLayout g = compute_grid_layout(width, height);
    struct Caption {
        int x, y;
        const char* text;
        int right;  // where the caption's box ends at the latest
    };
    const Caption captions[] = {
        {g.world_caption_x, g.world_caption_y, "World-space view", g.screen.x},
        {g.screen_caption_x, g.screen_caption_y, "Screen-space view", width},
        {g.command_caption_x, g.command_caption_y, "Command manipulation window", width},
    };
    const e2e::Image screen = e2e::grab(sx(0), sy(0), width, height);
    for (const Caption& c : captions) {
        const e2e::Image ref = e2e::reference_text(width, height, "helvetica", 12, black, c.x, c.y, c.text, grey);
        // The caption's box: 12 pixels above the baseline to 3 below, 170
        // wide or up to the next pane or the window's edge.
        if (!e2e::same_pixels(screen, c.x, c.y - 12, ref, c.x, c.y - 12, std::min(170, c.right - c.x), 15))
            return false;
        if (ref.count(black) == 0)
            return false;
    }
    return true;
}

}  // namespace

TEST(ShellEndToEnd, GridAndCaptionsAtStartAndAfterResizing)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    EXPECT_TRUE(e2e::wait_until([] { return grid_shows(587, 587); }));
    EXPECT_TRUE(captions_show(587, 587));

    e2e::resize_toplevel(600, 400);
    const bool shown = e2e::wait_until([] { return grid_shows(600, 400); });
    if (!shown)
        e2e::grab(sx(0), sy(0), 600, 400).save_ppm("/tmp/orbilux-resize-600x400.ppm");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(captions_show(600, 400));
    EXPECT_TRUE(e2e::running(program));
}

// However the top-level window is resized, once the program has drawn what it
// draws by itself (no input after the resize), each pane shows what it shows
// after a key press at the same size, and the grid and captions stand at
// their places for that size.
TEST(ResizeEndToEnd, EveryResizeEndsInThePictureAKeyPressGives)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    e2e::ScreenRect place;
    e2e::Image picture;
    ASSERT_TRUE(e2e::wait_until_settled(program, place, picture));
    ASSERT_TRUE(grid_shows(587, 587));

    struct Resize {
        const char* what;
        std::function<void()> make;
    };
    const Resize resizes[] = {
        {"resize-800x700", [] { e2e::resize_toplevel(800, 700); }},
        {"corner-drag", [] { e2e::drag_toplevel_corner(620, 540, 10); }},
        {"maximise", [] { e2e::maximise_toplevel(true); }},
        {"restore", [] { e2e::maximise_toplevel(false); }},
        {"resize-300x300", [] { e2e::resize_toplevel(300, 300); }},
    };
    for (const Resize& r : resizes) {
        SCOPED_TRACE(r.what);
        const e2e::ScreenRect before = place;
        r.make();
        e2e::Image resized;
        ASSERT_TRUE(e2e::wait_until_settled(program, place, resized));
        EXPECT_TRUE(place.width != before.width || place.height != before.height) << "the size never changed";

        // A key without a command of its own only refreshes the panes.
        const WindowRect command = compute_grid_layout(place.width, place.height).command;
        e2e::move_pointer(sx(command.x + command.width - 5), sy(command.y + command.height - 5));
        e2e::type_key("x");
        e2e::ScreenRect keyed_place;
        e2e::Image keyed;
        ASSERT_TRUE(e2e::wait_until_settled(program, keyed_place, keyed));
        ASSERT_EQ(keyed_place, place);
        const int differing = static_cast<int>(resized.pixels.size()) -
                              [&] {
                                  int same = 0;
                                  for (size_t i = 0; i < resized.pixels.size(); ++i)
                                      same += resized.pixels[i] == keyed.pixels[i];
                                  return same;
                              }();
        EXPECT_EQ(differing, 0) << place.width << " x " << place.height;
        EXPECT_TRUE(grid_shows(place.width, place.height)) << place.width << " x " << place.height;
        EXPECT_TRUE(captions_show(place.width, place.height)) << place.width << " x " << place.height;
        if (HasFailure()) {
            resized.save_ppm(std::string("/tmp/orbilux-") + r.what + "-resized.ppm");
            keyed.save_ppm(std::string("/tmp/orbilux-") + r.what + "-keyed.ppm");
        }
    }
}

TEST(ShellEndToEnd, TinyWindowNeitherCrashesNorLosesTheGrid)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    // At 40 and 76 pixels the views are 1 pixel each at (25, 25), (51, 25)
    // and (25, 51): the points (30, 30) and (size - 2, size - 2) are margin.
    // Before the resize they lie inside the world view (587) or outside the
    // window (1), so they are grey only once the program has laid out and
    // drawn the grid at the new size. At 1 pixel nothing else shows; the
    // next size proves the program went through it.
    for (int size : {40, 1, 76}) {
        e2e::resize_toplevel(size, size);
        e2e::ScreenRect place;
        e2e::Image picture;
        EXPECT_TRUE(e2e::wait_until_settled(program, place, picture)) << size;
        EXPECT_EQ(place.width, size);
        EXPECT_EQ(picture.at(0, 0), grey) << size;
        if (size > 1) {
            EXPECT_EQ(picture.at(30, 30), grey) << size;
            EXPECT_EQ(picture.at(size - 2, size - 2), grey) << size;
        }
        EXPECT_TRUE(e2e::running(program)) << size;
    }
    e2e::resize_toplevel(587, 587);
    EXPECT_TRUE(e2e::wait_until([] { return grid_shows(587, 587); }));
    EXPECT_TRUE(e2e::running(program));
}

TEST(ShellEndToEnd, EscapeInEveryWindowQuitsWithStatusZero)
{
    const GridLayout g = compute_grid_layout(587, 587);
    struct Place {
        const char* window;
        int x, y;
    };
    const Place places[] = {
        {"top-level", 10, 10},
        {"world view", g.world.x + 100, g.world.y + 100},
        {"screen view", g.screen.x + 100, g.screen.y + 100},
        {"command window", g.command.x + 400, g.command.y + 200},
    };
    for (const Place& p : places) {
        e2e::Program program;
        ASSERT_TRUE(e2e::start_orbilux(program)) << p.window;
        e2e::move_pointer(sx(p.x), sy(p.y));
        e2e::type_key("Escape");
        ASSERT_TRUE(e2e::wait_exit(program)) << p.window;
        EXPECT_EQ(program.status, 0) << p.window;
    }
}

TEST(ShellEndToEnd, ClosingTheWindowEndsWithStatusZero)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    e2e::close_toplevel();
    ASSERT_TRUE(e2e::wait_exit(program));
    EXPECT_EQ(program.status, 0);
}
