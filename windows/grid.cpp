// The window grid of a top-level window size.
#include "windows/grid.h"

#include <algorithm>

GridLayout compute_grid_layout(int width, int height)
{
    GridLayout grid;
    // 75 pixels go to the margins and the gap; an odd leftover pixel goes to
    // the right or bottom margin. Below 77 pixels the views stay 1 pixel.
    grid.view_width = std::max(1, static_cast<int>((width - 75) * 0.5));
    grid.view_height = std::max(1, static_cast<int>((height - 75) * 0.5));
    grid.world = {25, 25, grid.view_width, grid.view_height};
    grid.screen = {grid.view_width + 50, 25, grid.view_width, grid.view_height};
    grid.command = {25, grid.view_height + 50, 2 * grid.view_width + 25, grid.view_height};
    grid.world_caption_x = 25;
    grid.world_caption_y = 20;
    grid.screen_caption_x = grid.view_width + 50;
    grid.screen_caption_y = 20;
    grid.command_caption_x = 25;
    grid.command_caption_y = grid.view_height + 45;
    return grid;
}
