// The class desktops know the program's window by.
#pragma once

// Gives the window whose OpenGL context is current the class name
// (WM_CLASS, instance and class both) that desktops match against the menu
// entry's StartupWMClass to show its name and icon. Does nothing where
// windows are not X windows.
void set_window_class(const char* name);
