// The window grid: where the three subwindows and the captions stand.
#pragma once

// One subwindow's place in the top-level window, in pixels from its top-left corner.
struct WindowRect {
    int x, y, width, height;
};

// The grid for a top-level window of width x height: a 25-pixel margin and
// gap, the rest split into two equal views above a command window as wide as
// both. Sizes never fall below 1 pixel, however small the window.
struct GridLayout {
    int view_width, view_height;
    WindowRect world, screen, command;
    int world_caption_x, world_caption_y;
    int screen_caption_x, screen_caption_y;
    int command_caption_x, command_caption_y;
};
GridLayout compute_grid_layout(int width, int height);
