// Start-up, the window grid and the one refresh path.
#pragma once

extern int main_window;
extern int world_window;
extern int screen_window;
extern int command_window;
extern int view_width;   // size of each 3D view; 256 until the first on_main_reshape
extern int view_height;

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

// Creates the four windows and three menus and registers every callback.
void create_windows();

void on_main_reshape(int width, int height);
void on_main_display();

// Brings the three subwindows up to date: posts the command window's
// redisplay, re-runs both view reshape routines with the view size in their
// own windows and posts their redisplays. Returns with screen_window current.
void refresh_all_views();
