// The four windows, the view size, the grid's upkeep and the one refresh path.
#pragma once

#include "windows/grid.h"

extern int main_window;
extern int world_window;
extern int screen_window;
extern int command_window;
extern int view_width;   // size of each 3D view; 256 until the first on_main_reshape
extern int view_height;

// Top-level window: keeps the three subwindows on the grid, and draws the
// captions on light grey.
void on_main_reshape(int width, int height);
void on_main_display();

// Brings the three subwindows up to date: posts the command window's
// redisplay, re-runs both view reshape routines with the view size in their
// own windows and posts their redisplays. Returns with screen_window current.
void refresh_all_views();
