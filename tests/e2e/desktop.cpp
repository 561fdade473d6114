// The desktop's part: requests to the window manager, or with none the
// window moved and resized as one would.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/desktop.h"

#include "tests/e2e/input.h"
#include "tests/e2e/server.h"
#include "tests/e2e/windows.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace e2e {

std::string window_manager_name()
{
    Display* d = display();
    std::string name;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    if (XGetWindowProperty(d, detail::root(), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
            Success || !data)
        return name;
    const Window manager = count == 1 ? *reinterpret_cast<Window*>(data) : 0;
    XFree(data);
    data = nullptr;
    const Atom wm_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (manager && XGetWindowProperty(d, manager, wm_name, 0, 256, False, utf8, &type, &format, &count, &after,
                                      &data) == Success && data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    sync();
    return name;
}

void resize_toplevel(int width, int height)
{
    Window w = find_window("Orbilux");
    if (w) {
        XResizeWindow(display(), w, width, height);
        sync();
    }
}

void drag_toplevel_corner(int width, int height, int steps)
{
    const Window w = find_window("Orbilux");
    const ScreenRect from = locate_toplevel();
    if (!w || steps < 1)
        return;
    const int dw = width - from.width, dh = height - from.height;
    if (!under_window_manager()) {
        for (int i = 1; i <= steps; ++i)
            XResizeWindow(display(), w, from.width + dw * i / steps, from.height + dh * i / steps);
        sync();
        return;
    }
    // The resize grip: the frame's lower right corner, but within 4 pixels of
    // the window's own (mutter 48's frame reaches further out, into a shadow
    // that takes no input).
    XWindowAttributes f;
    if (!XGetWindowAttributes(display(), detail::frame_of(w), &f))
        return;
    const int x = std::min(f.x + f.width + 2 * f.border_width - 1, from.x + from.width + 3);
    const int y = std::min(f.y + f.height + 2 * f.border_width - 1, from.y + from.height + 3);
    move_pointer(x, y);
    button_down(1);
    for (int i = 1; i <= steps; ++i) {
        move_pointer(x + dw * i / steps, y + dh * i / steps);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    button_up(1);
}

void maximise_toplevel(bool maximise)
{
    const Window w = find_window("Orbilux");
    if (!w)
        return;
    Display* d = display();
    if (!under_window_manager()) {
        // Fill the screen as a manager would, and put the window back.
        static ScreenRect before;
        if (maximise) {
            before = locate_toplevel();
            XMoveResizeWindow(d, w, 0, 0, DisplayWidth(d, 0), DisplayHeight(d, 0));
        } else if (before.width > 0) {
            XMoveResizeWindow(d, w, before.x, before.y, before.width, before.height);
        }
        sync();
        return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = maximise ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;  // from a pager or tool, as wmctrl sends it
    XSendEvent(d, detail::root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    sync();
}

void close_toplevel()
{
    const Window w = find_window("Orbilux");
    if (!w)
        return;
    Display* d = display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 32;
    if (under_window_manager()) {
        e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2;  // from a pager or tool
        XSendEvent(d, detail::root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
    }
    sync();
}

}  // namespace e2e
