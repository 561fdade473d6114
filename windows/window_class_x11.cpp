// The window class on X11: a property of the X window that GLX draws into.
#include "windows/window_class.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <string>

void set_window_class(const char* name)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window)
        return;
    std::string instance = name, window_class = name;
    XClassHint hint;
    hint.res_name = instance.data();
    hint.res_class = window_class.data();
    XSetClassHint(display, window, &hint);
}
