// End-to-end harness: a private Xvfb per test process, the program under test
// started from the project root, real input through XTest, pixels read back
// from the screen. Every wait polls for what it expects up to a deadline.
//
// Screen coordinates: the top-level window's client area starts at (50, 50)
// (there is no window manager), so a point (x, y) of the top-level window is
// (50 + x, 50 + y) on the screen; use the *_origin helpers below.
#pragma once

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

// Reads screen pixels (menus included).
Image grab(int x, int y, int width, int height);
Rgb pixel(int x, int y);

// Polls pred every few milliseconds until it holds or timeout_s passes.
bool wait_until(const std::function<bool()>& pred, double timeout_s = 20.0);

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
// Returns false (and leaves it running) if the window never shows.
bool start_orbilux(Program& program, const std::string& workdir = ORBILUX_SOURCE_DIR,
                   bool wait_for_window = true);
// The same for another command that starts the program (an installed one,
// for instance), looked up in PATH like a shell does.
bool start_command(Program& program, const std::vector<std::string>& command, const std::string& workdir,
                   bool wait_for_window = true);

// Waits for the process to end; true when it ended within the timeout
// (program.status then holds its exit status, or 128 + signal).
bool wait_exit(Program& program, double timeout_s = 20.0);
bool running(Program& program);
std::string read_file(const std::string& path);

// Top-level window of the program ("Orbilux"), or 0.
XWindow find_window(const char* name);
// Resizes the top-level window's client area.
void resize_toplevel(int width, int height);

// Screen positions of the windows at the layout of a top-level of the given size.
constexpr int toplevel_x = 50, toplevel_y = 50;

// Opens the right-button menu at screen point (x, y), clicks entry `index`
// (0-based) of `count` entries with the left button, and waits for the menu
// to close. False when the menu never opened.
bool choose_menu_entry(int x, int y, int index, int count);

// A GLUT window of the test process itself on the private display, width x
// height, double-buffered RGB with depth, at screen x 680 (right of the
// program's window as long as a test keeps that narrower than 630 pixels);
// it is made current and has been mapped. For tests that need a real OpenGL
// context (Mesa). glutInit runs once per process.
int make_gl_window(int width, int height);

// Draws text with the program's own bitmap-text routine in a window of the
// test's own: width x height, black background, the command window's
// projection (pixels from the top-left corner, y down), font by family and
// size, colour c, baseline at (x, y). Returns the window's pixels.
Image reference_text(int width, int height, const char* family, int size, Rgb c, int x, int y,
                     const char* text, Rgb background = Rgb{0, 0, 0});

// Makes the server expose every window again (as xrefresh does), so each
// redraws at its current size.
void refresh_screen();

// Compares a region of the screen with a region of an image exactly.
bool same_pixels(const Image& screen, int sx, int sy, const Image& ref, int rx, int ry, int w, int h);

}  // namespace e2e
