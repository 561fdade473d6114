// The window class where windows are not X windows: nothing to set.
#include "windows/window_class.h"

void set_window_class(const char*) {}
