// The window grid, the captions and quitting, as a user sees them.
#include "windows/grid.h"
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using e2e::Rgb;

namespace {

const Rgb grey{204, 204, 204};
const Rgb black{0, 0, 0};
const Rgb dark_grey{51, 51, 51};

// Screen position of a point of the top-level window.
int sx(int x) { return e2e::toplevel_x + x; }
int sy(int y) { return e2e::toplevel_y + y; }

// A 3D view draws its scene inside; its left 10 columns stay background c
// (the scene stands away from them), it reaches its right edge, and grey
// margin surrounds it. (Above it stands a caption, so the row above is not
// tested.)
bool view_shows(const WindowRect& r, Rgb c)
{
    const e2e::Image left = e2e::grab(sx(r.x), sy(r.y), 10, r.height);
    if (left.count(c) != 10 * r.height)
        return false;
    const int mid = sy(r.y + r.height / 2);
    return e2e::pixel(sx(r.x - 1), mid) == grey && e2e::pixel(sx(r.x + r.width), mid) == grey &&
           !(e2e::pixel(sx(r.x + r.width - 1), mid) == grey) &&
           e2e::pixel(sx(r.x + 5), sy(r.y + r.height - 1)) == c &&
           e2e::pixel(sx(r.x + r.width / 2), sy(r.y + r.height)) == grey;
}

// The command window prints text from x 10 on, and its longest line ends
// short of its right edge: its left 10 and right 5 columns stay black, and
// grey margin surrounds it.
bool command_window_shows(const WindowRect& r)
{
    const e2e::Image left = e2e::grab(sx(r.x), sy(r.y), 10, r.height);
    const e2e::Image right = e2e::grab(sx(r.x + r.width - 5), sy(r.y), 5, r.height);
    if (left.count(black) != 10 * r.height || right.count(black) != 5 * r.height)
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
    };
    const Caption captions[] = {
        {g.world_caption_x, g.world_caption_y, "World-space view"},
        {g.screen_caption_x, g.screen_caption_y, "Screen-space view"},
        {g.command_caption_x, g.command_caption_y, "Command manipulation window"},
    };
    const e2e::Image screen = e2e::grab(sx(0), sy(0), width, height);
    for (const Caption& c : captions) {
        const e2e::Image ref = e2e::reference_text(width, height, "helvetica", 12, black, c.x, c.y, c.text, grey);
        // The caption's box: 12 pixels above the baseline to 3 below, 170 wide.
        if (!e2e::same_pixels(screen, c.x, c.y - 12, ref, c.x, c.y - 12, 170, 15))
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
    bool shown = e2e::wait_until([] {
        if (grid_shows(600, 400))
            return true;
        e2e::refresh_screen();
        return false;
    });
    if (!shown)
        e2e::grab(sx(0), sy(0), 600, 400).save_ppm("/tmp/orbilux-resize-600x400.ppm");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(captions_show(600, 400));
    EXPECT_TRUE(e2e::running(program));
}

TEST(ShellEndToEnd, TinyWindowNeitherCrashesNorLosesTheGrid)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    for (int size : {40, 1, 76}) {
        e2e::resize_toplevel(size, size);
        EXPECT_TRUE(e2e::wait_until([] { return e2e::pixel(sx(0), sy(0)) == grey; }));
        EXPECT_TRUE(e2e::running(program)) << size;
    }
    e2e::resize_toplevel(587, 587);
    EXPECT_TRUE(e2e::wait_until([] {
        if (grid_shows(587, 587))
            return true;
        e2e::refresh_screen();
        return false;
    }));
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
