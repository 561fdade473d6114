// The command window: prints the three calls and routes the mouse to the cells.
#pragma once

void on_command_reshape(int width, int height);
void on_command_display();
void on_command_mouse(int button, int state, int x, int y);
void on_command_motion(int x, int y);
