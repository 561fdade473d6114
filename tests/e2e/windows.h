// Finding windows on the private display: the program's top-level window
// (inside a window manager's frame too), its place on the screen, menus.
#pragma once

#include "tests/e2e/server.h"

#include <string>
#include <vector>

namespace e2e {

// Top-level window of that name ("Orbilux", "freeglut menu"), also inside a
// window manager's frame, or 0.
XWindow find_window(const char* name);

// The top-level window's client area on the screen, its corner in
// toplevel_x, toplevel_y: set by start_orbilux and locate_toplevel.
extern int toplevel_x, toplevel_y;
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};
// Finds the program's top-level window where it stands now and sets
// toplevel_x, toplevel_y; returns its client area (all 0 when there is none).
ScreenRect locate_toplevel();
// A window's WM_CLASS as "instance.class", or "" when it has none.
std::string window_class(XWindow w);

namespace detail {

XWindow root();
// The child of the root that holds w: a window manager's frame, or w itself.
XWindow frame_of(XWindow w);
// Viewable children of the root named name, in stacking order.
std::vector<XWindow> toplevels_named(const char* name);

}  // namespace detail

}  // namespace e2e
