// The window grid for a top-level window size.
#include "windows/grid.h"

#include <gtest/gtest.h>

namespace {

void expect_rect(const WindowRect& r, int x, int y, int w, int h, const char* what)
{
    // EXPECT rather than ASSERT, so one run reports every side that is off, each labelled with the
    // pane's name.
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.width, w) << what;
    EXPECT_EQ(r.height, h) << what;
}

}  // namespace

TEST(GridLayout, SizesFromTheTable)
{
    struct Case {
        int width, height;
        int view_w, view_h;
        int screen_x, command_y, command_w;
    };
    // The rows fit three margins of 25 and two equal views: for 600 x 400, (600 - 75) / 2 gives
    // 262 and (400 - 75) / 2 gives 162, rounded down. The screen view then starts at 25 + 262 + 25
    // = 312, and the command window is 262 + 25 + 262 = 549 wide.
    const Case cases[] = {
        {587, 587, 256, 256, 306, 306, 537},
        {588, 588, 256, 256, 306, 306, 537},  // the odd pixel widens the margins
        {600, 400, 262, 162, 312, 212, 549},
        {77, 77, 1, 1, 51, 51, 27},           // smallest specified size
        {1280, 1024, 602, 474, 652, 524, 1229},
    };
    for (const Case& c : cases) {
        const GridLayout g = compute_grid_layout(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(g.view_width, c.view_w);
        EXPECT_EQ(g.view_height, c.view_h);
        expect_rect(g.world, 25, 25, c.view_w, c.view_h, "world");
        expect_rect(g.screen, c.screen_x, 25, c.view_w, c.view_h, "screen");
        expect_rect(g.command, 25, c.command_y, c.command_w, c.view_h, "command");
        EXPECT_EQ(g.world_caption_x, 25);
        EXPECT_EQ(g.world_caption_y, 20);
        EXPECT_EQ(g.screen_caption_x, c.screen_x);
        EXPECT_EQ(g.screen_caption_y, 20);
        EXPECT_EQ(g.command_caption_x, 25);
        // Captions sit 5 pixels above their pane, as 20 is above 25 for the two views.
        EXPECT_EQ(g.command_caption_y, c.command_y - 5);
    }
}

TEST(GridLayout, TinyWindowsKeepEverySubwindowAtLeastOnePixel)
{
    // Below 77 the same sum gives no whole pixel: 76 leaves (76 - 75) / 2 = 0, and 0 leaves a
    // negative size. Two sizes are small in one direction only.
    const int sizes[][2] = {{76, 76}, {75, 300}, {300, 10}, {1, 1}, {0, 0}};
    for (const auto& s : sizes) {
        const GridLayout g = compute_grid_layout(s[0], s[1]);
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        for (const WindowRect* r : {&g.world, &g.screen, &g.command}) {
            EXPECT_GE(r->width, 1);
            EXPECT_GE(r->height, 1);
        }
    }
}
