// The private X servers of a test process, each started through
// scripts/private-x.sh: the one the program under test runs on (with the
// desktop that ORBILUX_E2E_WM, ORBILUX_E2E_COMPOSITOR or ORBILUX_E2E_WAYLAND
// names), and, on first use, a second for the test's own GL windows and a
// bare one for the program's pictures with no window manager. All of them
// stop when the test process ends. X errors on the connection are reported
// here.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

// Xlib's own header defines macros (None, True, Bool, Status) that clash with
// GoogleTest, so only the two types the interface needs are named here.
struct _XDisplay;

namespace e2e {

using XDisplay = _XDisplay;
using XWindow = unsigned long;

// The private X server, started on first use (it picks a free display);
// DISPLAY is set for children. Stopped when the test process ends.
XDisplay* display();
void sync();  // flushes requests to the server and waits for them

// True when the harness runs a window manager (ORBILUX_E2E_WM, or the
// Wayland session's compositor).
bool under_window_manager();
// True in GNOME's Wayland session (ORBILUX_E2E_WAYLAND).
bool wayland_session();

namespace detail {

// Ends the test process with one line, for a harness that cannot go on.
[[noreturn]] void fail_hard(const char* what);

// The second server's display name (":N"), for the test's own GL windows,
// and the bare server's, each started on first use.
std::string reference_display();
std::string bare_display();

// Reports X errors (on_x_error) for a connection of the harness's own;
// windows noted as the harness's own fail a test even when they are gone.
void install_x_error_handler();
void note_own_window(XWindow w);

// The window manager, the compositor and the X server (-1 where there is
// none; in the Wayland session the compositor is the window manager and the
// X server is its child), whose sleep the waits await.
std::vector<pid_t> desktop_processes();
pid_t server_process();

}  // namespace detail

}  // namespace e2e
