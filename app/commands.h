// Keyboard and menu commands.
#pragma once

// Keyboard callback of all four windows: Esc quits with status 0, 'r' resets
// the ten values, 's' swaps translate and rotate; every other key only refreshes.
void on_key(unsigned char key, int x, int y);
// World menu: 'm' ("Toggle model") flips show_model; then refreshes.
void on_world_menu(int value);
// Model menu: a model_table value loads that file afresh; then refreshes.
void on_screen_menu(int value);
// Command menu: acts as if the value had been typed.
void on_command_menu(int value);
