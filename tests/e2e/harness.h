// End-to-end harness: a private Xvfb per test process, the program under test
// started from the project root, real input through XTest, pixels read back
// from the screen. Every wait polls for what it expects up to a deadline,
// never sleeps for a fixed time instead; a wait that fails says what it
// awaited and what it saw.
//
// Deadlines are generous, for a machine busy with other work; every one of
// them is multiplied by ORBILUX_E2E_TIME_SCALE (a number, 1 when unset) for
// a machine slower still.
//
// Screen coordinates: a point (x, y) of the top-level window's client area is
// (toplevel_x + x, toplevel_y + y) on the screen. With no window manager the
// client area starts at (50, 50); under one, wherever the manager put it
// (locate_toplevel finds it).
//
// Desktop: when ORBILUX_E2E_WM names a window manager (a command line, e.g.
// "openbox" or "mutter --x11 --replace"), the harness runs it on the private
// display, and then the compositor that ORBILUX_E2E_COMPOSITOR names (e.g.
// "picom"), if any. GNOME's Wayland session: when ORBILUX_E2E_WAYLAND names a
// Wayland compositor that runs a command after "--" with its Xwayland
// ("mutter --headless --wayland --virtual-monitor 1280x1024"), the harness
// runs that instead of Xvfb and uses its Xwayland; the root window cannot be
// read there, so pictures are read from the program's window, as `xwd -id`
// does. Each desktop gets a D-Bus session bus and runtime folder of its own.
// The test process's own GL windows stand on a second private server.
#pragma once

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <string>
#include <vector>

// Xlib's own header defines macros (None, True, Bool, Status) that clash with
// GoogleTest, so only the two types the interface needs are named here.
struct _XDisplay;

namespace e2e {

using XDisplay = _XDisplay;
using XWindow = unsigned long;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::string to_string(Rgb c);

// A rectangle of screen pixels, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int count(Rgb c) const;                       // pixels exactly of colour c
    int count_if(const std::function<bool(Rgb)>& pred) const;
    bool save_ppm(const std::string& path) const; // for looking at a failure
};

// The private X server, started on first use (Xvfb -displayfd picks a free
// display); DISPLAY is set for children. Stopped when the test process ends.
XDisplay* display();

// Reads screen pixels (menus included); in the Wayland session, those of the
// program's top-level window and its open menus (black where they do not
// reach).
Image grab(int x, int y, int width, int height);
Rgb pixel(int x, int y);

// Polls pred every few milliseconds until it holds or timeout_s (times the
// scale) passes.
bool wait_until(const std::function<bool()>& pred, double timeout_s = 30.0);

// Waits until region() has shown the same pixels for several polls in a row
// while every program the harness started, the window manager, the
// compositor and the X server sleep (so no drawing is on its way); leaves
// the last pixels in picture.
testing::AssertionResult wait_until_still(const std::function<Image()>& region, Image& picture,
                                          double timeout_s = 30.0);
// Pixels in which two pictures of the same size differ.
int differing_pixels(const Image& a, const Image& b);
// Waits until region() differs from before in at least min_changed pixels,
// then until it holds still as wait_until_still has it; leaves it in after.
testing::AssertionResult wait_for_change(const std::function<Image()>& region, const Image& before, Image& after,
                                         int min_changed = 1, double timeout_s = 30.0);

// Input through XTest. Buttons: 1 left, 2 middle, 3 right.
void move_pointer(int x, int y);
void button_down(int button);
void button_up(int button);
void click(int x, int y, int button = 1);
// Press at from, move vertically/horizontally in steps to to, keep the button
// held (release with button_up) unless release is true.
void drag(int from_x, int from_y, int to_x, int to_y, int button = 1, bool release = true, int steps = 10);
// Types one key; the pointer decides which window gets it (move it first).
void type_key(const char* keysym_name, bool shift = false);  // e.g. "Escape", "r"
// Presses the keys in order and releases them in reverse: a window manager's
// shortcut, e.g. {"Super_L", "Up"}.
void press_keys(const std::vector<const char*>& keysym_names);
void sync();  // flushes requests to the server and waits for them

// The program under test.
struct Program {
    pid_t pid = -1;
    std::string out_path, err_path;  // its standard output and error
    int status = -1;                 // exit status once it has ended, else -1
    ~Program();                      // kills it if still running
};

// Starts build/orbilux in workdir (the project root unless given), with the
// private display, and waits until its top-level window is mapped and drawn.
// Fails, saying what it saw (and leaves it running), if the window never shows.
// in_child, if given, runs in the child just before the program is started,
// with standard output and error already in place (to set a limit, or send
// both streams elsewhere).
testing::AssertionResult start_orbilux(Program& program, const std::string& workdir = ORBILUX_SOURCE_DIR,
                                        bool wait_for_window = true, const std::function<void()>& in_child = {});
// The same for another command that starts the program (an installed one,
// for instance), looked up in PATH like a shell does.
testing::AssertionResult start_command(Program& program, const std::vector<std::string>& command,
                                       const std::string& workdir, bool wait_for_window = true,
                                       const std::function<void()>& in_child = {});

// Waits for the process to end; succeeds when it ended within the timeout
// (program.status then holds its exit status, or 128 + signal).
testing::AssertionResult wait_exit(Program& program, double timeout_s = 30.0);
bool running(Program& program);
using support::read_file;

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
// True when the harness runs a window manager (ORBILUX_E2E_WM, or the
// Wayland session's compositor).
bool under_window_manager();
// True in GNOME's Wayland session (ORBILUX_E2E_WAYLAND).
bool wayland_session();
// The running window manager's own name (_NET_WM_NAME of its check window:
// "Mutter", "Openbox"), or "" without one.
std::string window_manager_name();
// A window's WM_CLASS as "instance.class", or "" when it has none.
std::string window_class(XWindow w);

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

// Waits until the program, the window manager and the compositor are idle
// (all their threads asleep, no CPU time used for several polls), and the X
// server asleep, while the top-level window's client area has stood still
// on the screen, in place and pixels. Returns its place and leaves its
// pixels in picture. Fails, saying what still moved, when it never settles.
testing::AssertionResult wait_until_settled(Program& program, ScreenRect& place, Image& picture,
                                            double timeout_s = 30.0);

// Opens the right-button menu at screen point (x, y) and waits until its
// window is mapped at a size for `count` entries; moves the pointer onto
// entry `index` (0-based) and waits until the menu shows it highlighted;
// clicks it with the left button and waits until the menu window is gone.
// A failure gives the menu window's state when the wait ended. What the
// choice does to the picture, the caller awaits (wait_for_change).
testing::AssertionResult choose_menu_entry(int x, int y, int index, int count);

// What the program draws by itself at width x height on a bare X server, with
// no window manager: its top-level window's picture once it has settled
// there, in another instance on a server of its own (started on first use;
// one run per size). Empty when it never settles.
Image bare_server_picture(int width, int height);

// A GLUT window of the test process itself, width x height, double-buffered
// RGB with depth; it is made current and has been mapped. It stands on a
// second private server of its own, so it never covers the program's window. For tests that need a real OpenGL
// context (Mesa). glutInit runs once per process.
int make_gl_window(int width, int height);

// Draws text with the program's own bitmap-text routine in a window of the
// test's own: width x height, black background, the command window's
// projection (pixels from the top-left corner, y down), font by family and
// size, colour c, baseline at (x, y). Returns the window's pixels.
Image reference_text(int width, int height, const char* family, int size, Rgb c, int x, int y,
                     const char* text, Rgb background = Rgb{0, 0, 0});

// Compares a region of the screen with a region of an image exactly.
bool same_pixels(const Image& screen, int sx, int sy, const Image& ref, int rx, int ry, int w, int h);

}  // namespace e2e
