// What users do to the top-level window through the desktop: resize it,
// maximise and restore it, close it; and which window manager runs.
#pragma once

#include <string>

namespace e2e {

// The running window manager's own name (_NET_WM_NAME of its check window:
// "Mutter", "Openbox"), or "" without one.
std::string window_manager_name();

// Resizing the top-level window as users do; each returns once the requests
// are sent, without waiting for any picture.
// The client area to width x height, asked of the window manager as the
// program itself or `xdotool windowsize` asks it (no manager: done at once).
void resize_toplevel(int width, int height);
// The frame's lower right corner dragged with the left button in `steps`
// moves until the client area is width x height; with no window manager, a
// run of `steps` resizes in quick succession.
void drag_toplevel_corner(int width, int height, int steps);
// Maximises the window (or restores it) through the window manager, as
// `wmctrl -b add,maximized_vert,maximized_horz` does; with no window manager,
// the window is moved to fill the screen (and put back where it was).
void maximise_toplevel(bool maximise);

// Closes the window as its frame's close button does: asks the window
// manager (_NET_CLOSE_WINDOW), which sends WM_DELETE_WINDOW; with no window
// manager, sends that itself.
void close_toplevel();

}  // namespace e2e
