// End-to-end harness: private Xvfb, the program under test, XTest input,
// pixels read back from the root window.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/harness.h"

#include "text/text.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace e2e {

namespace {

Display* server_display = nullptr;
pid_t server_pid = -1;
// The window manager and the compositor, when asked for, and the second
// server for the test process's own GL windows. In GNOME's Wayland session
// wm_pid is the Wayland compositor, which is the X server's parent too.
pid_t wm_pid = -1, compositor_pid = -1, reference_server_pid = -1;
std::string reference_display_name;
// A desktop's D-Bus session bus and runtime folder, its own.
pid_t session_bus_pid = -1;
std::string runtime_dir;
// In the Wayland session the root window cannot be read: pictures come from
// the program's window itself, as `xwd -id` reads them.
bool read_windows_not_root = false;
// The bare server for bare_server_picture, started on first use.
pid_t bare_server_pid = -1;
std::string bare_display_name;

void stop_process(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// A desktop's process started by spawn leads a process group of its own,
// with whatever it started (mutter's Xwayland): the group goes together.
void stop_group(pid_t& pid)
{
    if (pid > 0) {
        if (kill(-pid, SIGTERM) != 0)
            kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

void stop_server()
{
    // The connection goes first: in the Wayland session the X server ends
    // with the compositor.
    if (server_display) {
        XCloseDisplay(server_display);
        server_display = nullptr;
    }
    stop_group(compositor_pid);
    stop_group(wm_pid);
    stop_process(server_pid);
    stop_process(reference_server_pid);
    stop_process(bare_server_pid);
    stop_process(session_bus_pid);
    if (!runtime_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_dir, ignored);
        runtime_dir.clear();
    }
}

// X errors. A window of another client (a menu, the program's windows) can
// close between the moment the harness lists it and a request about it:
// BadWindow or BadDrawable on such a window only means it is gone, and the
// request's own result says it failed. Any other error, or one on a window
// of the harness's own, fails the running test with what the request was.
std::set<Window> own_windows;  // made by this process: its GLUT windows

int on_x_error(Display* d, XErrorEvent* e)
{
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && own_windows.count(e->resourceid) == 0)
        return 0;
    char error[128] = "", request[128] = "";
    XGetErrorText(d, e->error_code, error, sizeof error);
    const std::string code = std::to_string(e->request_code);
    XGetErrorDatabaseText(d, "XRequest", code.c_str(), code.c_str(), request, sizeof request);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", e->resourceid);
    ADD_FAILURE() << "X error " << error << " from request " << request << " (minor " << int(e->minor_code)
                  << ") on resource " << resource
                  << (own_windows.count(e->resourceid) ? ", a window of the test's own" : "");
    return 0;
}

void fail_hard(const char* what)
{
    std::fprintf(stderr, "e2e harness: %s\n", what);
    std::exit(2);
}

// ORBILUX_E2E_TIME_SCALE, read once: what every deadline is multiplied by.
double time_scale()
{
    static const double scale = [] {
        const char* text = std::getenv("ORBILUX_E2E_TIME_SCALE");
        if (!text || !*text)
            return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value > 0) || value > 1000)
            fail_hard("ORBILUX_E2E_TIME_SCALE must be a number above 0 and at most 1000");
        return value;
    }();
    return scale;
}

// Seconds as a text for a message, with the scale when it is not 1.
std::string seconds_text(double timeout_s)
{
    std::ostringstream text;
    text << timeout_s * time_scale() << " s";
    if (time_scale() != 1)
        text << " (" << timeout_s << " s times ORBILUX_E2E_TIME_SCALE " << time_scale() << ")";
    return text.str();
}

// Starts a server process that writes one line, then goes on: its
// arguments name the pipe's descriptor where they say "{fd}". It dies with
// the test process, however that ends. Returns the line (empty if none).
std::string start_reporting(pid_t& pid, std::vector<std::string> args)
{
    int fds[2];
    if (pipe(fds) != 0)
        fail_hard("pipe failed");
    for (std::string& arg : args)
        if (const size_t at = arg.find("{fd}"); at != std::string::npos)
            arg.replace(at, 4, std::to_string(fds[1]));
    pid = fork();
    if (pid < 0)
        fail_hard("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(fds[0]);
    return line;
}

// Starts an Xvfb on a free display; returns the display's name (":N").
std::string start_xvfb(pid_t& pid)
{
    // Xvfb picks a free display and writes its number.
    const std::string number = start_reporting(
        pid, {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    if (number.empty())
        fail_hard("Xvfb did not start (is it installed?)");
    return ":" + number;
}

// A desktop session's own D-Bus session bus and runtime folder, as a login
// gives them: mutter registers names on the bus, and must never reach (or
// take names from) the session of the user who runs the tests.
void start_session_services()
{
    char dir[] = "/tmp/orbilux-e2e-runtime-XXXXXX";
    if (!mkdtemp(dir))
        fail_hard("cannot make a runtime folder");
    runtime_dir = dir;
    setenv("XDG_RUNTIME_DIR", dir, 1);
    std::string address = start_reporting(
        session_bus_pid, {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"});
    // Without dbus-daemon (openbox needs no bus) the address leads nowhere,
    // so that still nothing reaches the user's session.
    if (address.empty()) {
        stop_process(session_bus_pid);
        address = "unix:path=" + runtime_dir + "/no-bus";
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void start_desktop();
const char* desktop_setting(const char* name);
pid_t spawn(std::vector<std::string> words);
bool manager_maps_windows();

// GNOME's Wayland session: the compositor's command line (mutter's), with a
// Wayland display of its own, runs a shell that writes the X display and
// authority file of its Xwayland into the runtime folder and lives as long
// as the compositor. Returns that display's name; sets XAUTHORITY.
std::string start_wayland_session(const char* compositor)
{
    start_session_services();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<std::string> words;
    std::istringstream in(compositor);
    for (std::string w; in >> w;)
        words.push_back(w);
    for (const char* w : {"--wayland-display", "orbilux-e2e", "--", "sh", "-c",
                          "echo \"$DISPLAY $XAUTHORITY\" >\"$XDG_RUNTIME_DIR/x11-display.new\" &&"
                          " mv \"$XDG_RUNTIME_DIR/x11-display.new\" \"$XDG_RUNTIME_DIR/x11-display\" &&"
                          " while kill -0 $PPID 2>/dev/null; do sleep 1; done"})
        words.push_back(w);
    wm_pid = spawn(words);
    std::string display, authority;
    const bool started = wm_pid > 0 && wait_until([&] {
        std::ifstream report(runtime_dir + "/x11-display");
        return static_cast<bool>(report >> display >> authority);
    }, 120.0);
    if (!started)
        fail_hard("the Wayland session did not start (is mutter with Xwayland installed?)");
    setenv("XAUTHORITY", authority.c_str(), 1);
    read_windows_not_root = true;
    return display;
}

void start_server()
{
    std::atexit(stop_server);
    const char* wayland = desktop_setting("ORBILUX_E2E_WAYLAND");
    const std::string name = wayland ? start_wayland_session(wayland) : start_xvfb(server_pid);
    setenv("DISPLAY", name.c_str(), 1);
    wait_until([&] { return (server_display = XOpenDisplay(name.c_str())) != nullptr; });
    if (!server_display)
        fail_hard("cannot open the private display");
    XSetErrorHandler(on_x_error);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(server_display, &event_base, &error_base, &major, &minor))
        fail_hard("the X server lacks XTest");
    if (!wayland)
        start_desktop();
    else if (!manager_maps_windows())
        fail_hard("the Wayland session maps no windows");
}

// Runs a command with its output discarded, as the leader of a process
// group of its own (stop_group ends it with what it started); it dies with
// the test process.
pid_t spawn(std::vector<std::string> words)
{
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setpgid(0, 0);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);  // as the child does: either may come first
    return pid;
}

// The same for a command line, its words split on blanks.
pid_t spawn(const std::string& command)
{
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return -1;
    return spawn(words);
}

// Waits until some client owns the selection (a manager's WM_S0, a
// compositor's _NET_WM_CM_S0).
bool selection_owned(const char* selection)
{
    const Atom atom = XInternAtom(server_display, selection, False);
    return wait_until([&] { return XGetSelectionOwner(server_display, atom) != 0; });
}

const char* desktop_setting(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Waits until the window manager handles windows: a window of the harness's
// own becomes viewable only once the manager has acted on its map request.
// Openbox owns WM_S0 before its start-up ends and drops a map request that
// comes meanwhile, so a program started then would never show (its first
// start in a fresh home, where fonts are scanned for the theme, makes that
// stretch long); the request is sent again until the window shows.
bool manager_maps_windows()
{
    const Window probe = XCreateSimpleWindow(server_display, DefaultRootWindow(server_display), 0, 0, 16, 16, 0, 0, 0);
    const bool mapped = wait_until([&] {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(server_display, probe, &attributes) && attributes.map_state == IsViewable)
            return true;
        XMapWindow(server_display, probe);
        XSync(server_display, False);
        return false;
    }, 120.0);
    XDestroyWindow(server_display, probe);
    XSync(server_display, False);
    return mapped;
}

void start_desktop()
{
    const char* wm = desktop_setting("ORBILUX_E2E_WM");
    if (!wm)
        return;
    start_session_services();
    wm_pid = spawn(wm);
    if (wm_pid < 0 || !selection_owned("WM_S0") || !manager_maps_windows())
        fail_hard("the window manager did not start (is it installed?)");
    if (const char* compositor = desktop_setting("ORBILUX_E2E_COMPOSITOR")) {
        compositor_pid = spawn(compositor);
        if (compositor_pid < 0 || !selection_owned("_NET_WM_CM_S0"))
            fail_hard("the compositor did not start (is it installed?)");
    }
}

Window root() { return DefaultRootWindow(display()); }

// The window's parent, or 0.
Window parent_of(Window w)
{
    Window root_return, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display(), w, &root_return, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// The child of the root that holds w: a window manager's frame, or w itself.
Window frame_of(Window w)
{
    for (Window p = parent_of(w); p != 0 && p != root(); p = parent_of(w))
        w = p;
    return w;
}

std::string window_name(Window w)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display(), w, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

bool viewable(Window w)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), w, &attributes) && attributes.map_state == IsViewable;
}

// Viewable windows named name among the descendants of w down to depth
// levels, in stacking order: the clients inside a window manager's frames.
void collect_named(Window w, const char* name, int depth, std::vector<Window>& found)
{
    Window root_return, parent_return, *children = nullptr;
    unsigned int count = 0;
    if (depth == 0 || !XQueryTree(display(), w, &root_return, &parent_return, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        if (window_name(children[i]) == name && viewable(children[i]))
            found.push_back(children[i]);
        else
            collect_named(children[i], name, depth - 1, found);
    }
    if (children)
        XFree(children);
}

// Viewable top-level windows named name, in stacking order.
std::vector<Window> toplevels_named(const char* name)
{
    std::vector<Window> found;
    Window root_return, parent_return, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display(), root(), &root_return, &parent_return, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            if (window_name(children[i]) == name && viewable(children[i]))
                found.push_back(children[i]);
        if (children)
            XFree(children);
    }
    return found;
}

int install_glut()
{
    static bool done = false;
    if (!done) {
        display();
        // The test's own windows go to a second server, where they cover no
        // part of the program's window, however large, and where no window
        // manager gives them the focus.
        std::string reference_display = start_xvfb(reference_server_pid);
        const bool opened = wait_until([&] {
            Display* d = XOpenDisplay(reference_display.c_str());
            if (d)
                XCloseDisplay(d);
            return d != nullptr;
        });
        if (!opened)
            fail_hard("cannot open the second private display");
        int argc = 3;
        char arg0[] = "e2e", arg1[] = "-display";
        char* argv[] = {arg0, arg1, reference_display.data(), nullptr};
        glutInit(&argc, argv);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        XSetErrorHandler(on_x_error);  // the toolkit's connection reports to the same handler
        done = true;
    }
    return 0;
}

// True when each subwindow shows its own start-up content: the world view its
// grey far face and green edges, the screen view its grey background, the
// command window its yellow hint and green numbers. freeglut 2.8.1 places
// the subwindows before it draws them, so the margin alone does not tell.
// What it saw goes to seen.
bool subwindows_drawn(std::string& seen)
{
    const int x = toplevel_x, y = toplevel_y;
    const Image world = grab(x + 25, y + 25, 256, 256);
    const Image screen = grab(x + 306, y + 25, 256, 256);
    const Image command = grab(x + 25, y + 306, 537, 256);
    const int world_grey = world.count(Rgb{51, 51, 51}), world_green = world.count(Rgb{128, 196, 128});
    const int screen_grey = screen.count(Rgb{51, 51, 51});
    const int command_yellow = command.count(Rgb{255, 255, 0}), command_green = command.count(Rgb{0, 255, 128});
    std::ostringstream text;
    text << "world view " << world_grey << " grey and " << world_green << " green pixels (over 5000 and 100 awaited), "
         << "screen view " << screen_grey << " grey (over 1000), command window " << command_yellow
         << " yellow and " << command_green << " green (over 500 each)";
    seen = text.str();
    return world_grey > 5000 && world_green > 100 && screen_grey > 1000 && command_yellow > 500 &&
           command_green > 500;
}

bool gl_window_shown = false;
void on_gl_window_display() { gl_window_shown = true; }

}  // namespace

std::string to_string(Rgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

int Image::count(Rgb c) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += (p == c);
    return n;
}

int Image::count_if(const std::function<bool(Rgb)>& pred) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += pred(p) ? 1 : 0;
    return n;
}

bool Image::save_ppm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const Rgb& p : pixels)
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    return static_cast<bool>(out);
}

XDisplay* display()
{
    if (!server_display)
        start_server();
    return server_display;
}

namespace {

// Copies an XImage's pixels into image at (dx, dy).
void copy_pixels(XImage* shot, Image& image, int dx, int dy)
{
    // The usual 24-bit screen, 32 bits a pixel: read the pixels in place.
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst && shot->red_mask == 0xff0000 &&
                        shot->green_mask == 0xff00 && shot->blue_mask == 0xff;
    for (int row = 0; row < shot->height; ++row) {
        Rgb* out = &image.pixels[static_cast<size_t>(dy + row) * image.width + dx];
        if (direct) {
            const auto* line = reinterpret_cast<const uint8_t*>(shot->data + static_cast<size_t>(row) * shot->bytes_per_line);
            for (int col = 0; col < shot->width; ++col)
                out[col] = Rgb{line[4 * col + 2], line[4 * col + 1], line[4 * col]};
            continue;
        }
        for (int col = 0; col < shot->width; ++col) {
            unsigned long p = XGetPixel(shot, col, row);
            out[col] = Rgb{static_cast<uint8_t>((p & shot->red_mask) >> 16),
                           static_cast<uint8_t>((p & shot->green_mask) >> 8),
                           static_cast<uint8_t>(p & shot->blue_mask)};
        }
    }
}

// Copies the part of a screen rectangle (its corner at x, y) that window w
// covers, read from the window itself, into image.
void copy_from_window(Image& image, int x, int y, Window w)
{
    XWindowAttributes a;
    int wx, wy;
    Window child;
    if (!w || !XGetWindowAttributes(display(), w, &a) || a.map_state != IsViewable ||
        !XTranslateCoordinates(display(), root(), w, x, y, &wx, &wy, &child))
        return;
    const int left = std::max(0, wx), top = std::max(0, wy);
    const int right = std::min(a.width, wx + image.width), bottom = std::min(a.height, wy + image.height);
    if (left >= right || top >= bottom)
        return;
    if (XImage* shot = XGetImage(display(), w, left, top, right - left, bottom - top, AllPlanes, ZPixmap)) {
        copy_pixels(shot, image, left - wx, top - wy);
        XDestroyImage(shot);
    }
    sync();
}

// A screen rectangle as the program's windows show it: its top-level
// window, and over it the menus that are open; black elsewhere.
void grab_from_windows(Image& image, int x, int y)
{
    copy_from_window(image, x, y, find_window("Orbilux"));
    sync();
    for (Window menu : toplevels_named("freeglut menu"))
        copy_from_window(image, x, y, menu);
    sync();
}

}  // namespace

Image grab(int x, int y, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, Rgb{0, 0, 0});
    if (read_windows_not_root) {
        grab_from_windows(image, x, y);
        return image;
    }
    if (XImage* shot = XGetImage(display(), root(), x, y, width, height, AllPlanes, ZPixmap)) {
        copy_pixels(shot, image, 0, 0);
        XDestroyImage(shot);
    }
    return image;
}

Rgb pixel(int x, int y) { return grab(x, y, 1, 1).at(0, 0); }

bool wait_until(const std::function<bool()>& pred, double timeout_s)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s * time_scale());
    for (;;) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

void sync() { XSync(display(), False); }

void move_pointer(int x, int y)
{
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    sync();
}

void button_down(int button)
{
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    sync();
}

void button_up(int button)
{
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    sync();
}

void click(int x, int y, int button)
{
    move_pointer(x, y);
    button_down(button);
    button_up(button);
}

void drag(int from_x, int from_y, int to_x, int to_y, int button, bool release, int steps)
{
    move_pointer(from_x, from_y);
    button_down(button);
    for (int i = 1; i <= steps; ++i) {
        move_pointer(from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (release)
        button_up(button);
}

void type_key(const char* keysym_name, bool shift)
{
    Display* d = display();
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym_name));
    KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
    sync();
}

void press_keys(const std::vector<const char*>& keysym_names)
{
    Display* d = display();
    std::vector<KeyCode> codes;
    for (const char* name : keysym_names)
        codes.push_back(XKeysymToKeycode(d, XStringToKeysym(name)));
    for (KeyCode code : codes)
        XTestFakeKeyEvent(d, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    sync();
}

namespace {

// The programs the harness started that may still run, whose sleep
// wait_until_still awaits.
std::set<pid_t> started_programs;

}  // namespace

Program::~Program()
{
    started_programs.erase(pid);
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!out_path.empty())
        unlink(out_path.c_str());
    if (!err_path.empty())
        unlink(err_path.c_str());
}

bool running(Program& program)
{
    if (program.pid <= 0 || program.status >= 0)
        return false;
    int status = 0;
    pid_t r = waitpid(program.pid, &status, WNOHANG);
    if (r == program.pid) {
        program.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

testing::AssertionResult wait_exit(Program& program, double timeout_s)
{
    if (wait_until([&] { return !running(program); }, timeout_s) && program.status >= 0)
        return testing::AssertionSuccess();
    if (program.pid <= 0)
        return testing::AssertionFailure() << "awaited the end of a program that never started";
    return testing::AssertionFailure() << "awaited the end of process " << program.pid << ", still running after "
                                       << seconds_text(timeout_s);
}

XWindow find_window(const char* name)
{
    // A window of another client can close during the walk: on_x_error takes
    // that as the window gone, and the syncs keep each error with its request.
    sync();
    std::vector<Window> found = toplevels_named(name);
    if (found.empty())
        collect_named(root(), name, 3, found);
    // mutter 48 draws frames in windows that carry the name of the window
    // inside: a window of the same name within the one found is the client.
    std::vector<Window> inner;
    if (!found.empty())
        collect_named(found.back(), name, 2, inner);
    sync();
    return !inner.empty() ? inner.back() : found.empty() ? 0 : found.back();
}

int toplevel_x = 50, toplevel_y = 50;

bool under_window_manager()
{
    display();
    return wm_pid > 0;
}

bool wayland_session()
{
    display();
    return read_windows_not_root;
}

std::string window_manager_name()
{
    Display* d = display();
    std::string name;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    if (XGetWindowProperty(d, root(), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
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

std::string window_class(XWindow w)
{
    XClassHint hint{};
    std::string result;
    if (XGetClassHint(display(), w, &hint)) {
        result = std::string(hint.res_name ? hint.res_name : "") + "." + (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    sync();
    return result;
}

ScreenRect locate_toplevel()
{
    ScreenRect place;
    const Window w = find_window("Orbilux");
    XWindowAttributes a;
    Window child;
    sync();
    const bool found = w && XGetWindowAttributes(display(), w, &a) &&
                       XTranslateCoordinates(display(), w, root(), 0, 0, &place.x, &place.y, &child);
    sync();
    if (!found)
        return ScreenRect{};
    place.width = a.width;
    place.height = a.height;
    toplevel_x = place.x;
    toplevel_y = place.y;
    return place;
}

testing::AssertionResult start_orbilux(Program& program, const std::string& workdir, bool wait_for_window,
                                        const std::function<void()>& in_child)
{
    return start_command(program, {ORBILUX_PROGRAM}, workdir, wait_for_window, in_child);
}

testing::AssertionResult start_command(Program& program, const std::vector<std::string>& command,
                                       const std::string& workdir, bool wait_for_window,
                                       const std::function<void()>& in_child)
{
    display();
    std::vector<char*> args;
    for (const std::string& arg : command)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    char out_template[] = "/tmp/orbilux-e2e-out-XXXXXX";
    char err_template[] = "/tmp/orbilux-e2e-err-XXXXXX";
    int out_fd = mkstemp(out_template);
    int err_fd = mkstemp(err_template);
    program.out_path = out_template;
    program.err_path = err_template;
    program.status = -1;
    program.pid = fork();
    if (program.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (chdir(workdir.c_str()) != 0)
            _exit(126);
        if (in_child)
            in_child();
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out_fd);
    close(err_fd);
    if (program.pid <= 0)
        return testing::AssertionFailure() << "cannot start " << command[0] << ": fork failed";
    started_programs.insert(program.pid);
    if (!wait_for_window)
        return testing::AssertionSuccess();
    // Drawn when the top-level's grey margin and every subwindow's own
    // content show.
    std::string seen = "no window named \"Orbilux\"";
    const double timeout_s = 30.0;
    const bool drawn = wait_until([&] {
        if (!running(program))
            return true;
        const ScreenRect place = locate_toplevel();
        if (place.width == 0)
            return false;
        const Rgb margin = pixel(toplevel_x + 5, toplevel_y + 5);
        std::string subwindows;
        const bool margin_drawn = margin == Rgb{204, 204, 204};
        const bool drawn_all = margin_drawn && subwindows_drawn(subwindows);
        seen = "the window at " + std::to_string(place.width) + "x" + std::to_string(place.height) + "+" +
               std::to_string(place.x) + "+" + std::to_string(place.y) + ", its margin " + to_string(margin) +
               (margin_drawn ? ", " + subwindows : " (204, 204, 204 awaited)");
        return drawn_all;
    }, timeout_s);
    if (!running(program))
        return testing::AssertionFailure() << command[0] << " ended with status " << program.status
                                           << " before its window was drawn";
    if (!drawn)
        return testing::AssertionFailure() << "awaited " << command[0] << "'s window with every pane drawn for "
                                           << seconds_text(timeout_s) << "; saw " << seen;
    return testing::AssertionSuccess();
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
    if (!XGetWindowAttributes(display(), frame_of(w), &f))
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
    XSendEvent(d, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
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
        XSendEvent(d, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
    }
    sync();
}

namespace {

// What tells an idle process: every thread asleep, and its CPU time in clock
// ticks. A process that has ended (or only waits to be reaped) counts as asleep.
struct ProcessActivity {
    pid_t pid = -1;
    char state = '?';  // 'S' when every thread sleeps, else the state of one that does not
    long long ticks = -1;
    bool asleep() const { return state == 'S'; }
    bool operator==(const ProcessActivity&) const = default;
};

ProcessActivity activity_of(pid_t pid)
{
    ProcessActivity activity;
    activity.pid = pid;
    const std::string dir = "/proc/" + std::to_string(pid);
    // Fields after the command's closing parenthesis: state is the first,
    // utime and stime the 12th and 13th.
    auto fields = [](const std::string& stat) {
        std::vector<std::string> out;
        const size_t close = stat.rfind(')');
        if (close != std::string::npos) {
            std::istringstream in(stat.substr(close + 1));
            for (std::string f; in >> f;)
                out.push_back(f);
        }
        return out;
    };
    const std::vector<std::string> process = fields(read_file(dir + "/stat"));
    if (process.size() < 13 || process[0] == "Z" || process[0] == "X") {
        activity.state = 'S';
        return activity;
    }
    activity.ticks = std::atoll(process[11].c_str()) + std::atoll(process[12].c_str());
    activity.state = 'S';
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (dirent* t = readdir(tasks)) {
            if (t->d_name[0] == '.')
                continue;
            const std::vector<std::string> task = fields(read_file(dir + "/task/" + t->d_name + "/stat"));
            if (!task.empty() && task[0] != "S" && activity.state == 'S')
                activity.state = task[0][0];
        }
        closedir(tasks);
    }
    return activity;
}

// Everything whose work could still change the screen: the programs the
// harness started, the window manager and the compositor, and the X server
// (asleep or not only: the harness's own requests cost it CPU time).
std::vector<ProcessActivity> screen_activity()
{
    std::vector<ProcessActivity> activity;
    for (pid_t pid : started_programs)
        activity.push_back(activity_of(pid));
    for (pid_t pid : {wm_pid, compositor_pid})
        if (pid > 0)
            activity.push_back(activity_of(pid));
    if (server_pid > 0) {
        activity.push_back(activity_of(server_pid));
        activity.back().ticks = -1;
    }
    return activity;
}

// Polls until look() has found nothing changed (it gives what changed since
// its last call, a negative number to give up) for still_polls polls in a
// row, each with every process of screen_activity asleep and no CPU time
// used since the poll before. What the last poll saw goes to seen.
bool wait_quiet(const std::function<int()>& look, int still_polls, double timeout_s, std::string& seen)
{
    std::vector<ProcessActivity> last;
    int still = 0;
    bool given_up = false;
    const bool quiet = wait_until([&] {
        const std::vector<ProcessActivity> now = screen_activity();
        const int changed = look();
        if (changed < 0) {
            given_up = true;
            return true;
        }
        std::ostringstream text;
        text << changed << " pixels changed since the poll before";
        bool asleep = true;
        for (const ProcessActivity& p : now) {
            if (!p.asleep()) {
                text << ", process " << p.pid << " awake (state " << p.state << ")";
                asleep = false;
            }
        }
        if (asleep && now != last)
            text << ", CPU time used since the poll before";
        seen = text.str();
        still = changed == 0 && asleep && now == last ? still + 1 : 0;
        last = now;
        return still >= still_polls;
    }, timeout_s);
    return quiet && !given_up;
}

constexpr int still_polls = 3;

}  // namespace

int differing_pixels(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += !(a.pixels[i] == b.pixels[i]);
    return n;
}

testing::AssertionResult wait_until_still(const std::function<Image()>& region, Image& picture, double timeout_s)
{
    picture = Image{};
    std::string seen;
    const bool still = wait_quiet([&] {
        Image now = region();
        const int changed = picture.pixels.empty() ? std::max(1, now.width * now.height) : differing_pixels(now, picture);
        picture = std::move(now);
        return changed;
    }, still_polls, timeout_s, seen);
    if (still)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "awaited a picture that holds still while every process sleeps for "
                                       << seconds_text(timeout_s) << "; at the last poll " << seen;
}

testing::AssertionResult wait_for_change(const std::function<Image()>& region, const Image& before, Image& after,
                                         int min_changed, double timeout_s)
{
    int changed = 0;
    const bool differs = wait_until([&] {
        after = region();
        changed = differing_pixels(after, before);
        return changed >= min_changed;
    }, timeout_s);
    if (!differs)
        return testing::AssertionFailure() << "awaited a change of at least " << min_changed << " pixels for "
                                           << seconds_text(timeout_s) << "; " << changed << " changed";
    if (testing::AssertionResult still = wait_until_still(region, after, timeout_s); !still)
        return still;
    changed = differing_pixels(after, before);
    if (changed < min_changed)
        return testing::AssertionFailure() << "the picture changed, then came to rest " << changed
                                           << " pixels off the one before (at least " << min_changed << " awaited)";
    return testing::AssertionSuccess();
}

testing::AssertionResult wait_until_settled(Program& program, ScreenRect& place, Image& picture, double timeout_s)
{
    // More polls than for a region: a window manager and a compositor take
    // their turns after the program.
    constexpr int settle_polls = 8;
    picture = Image{};
    place = ScreenRect{};
    std::string seen;
    const bool settled = wait_quiet([&] {
        if (!running(program))
            return -1;
        const ScreenRect now = locate_toplevel();
        Image shot = now.width > 0 ? grab(now.x, now.y, now.width, now.height) : Image{};
        int changed = differing_pixels(shot, picture);
        if (!(now == place) || now.width == 0)
            changed = std::max(changed, 1);
        picture = std::move(shot);
        place = now;
        return changed;
    }, settle_polls, timeout_s, seen);
    if (settled)
        return testing::AssertionSuccess();
    if (!running(program))
        return testing::AssertionFailure() << "the program ended with status " << program.status
                                           << " while its window was awaited to settle";
    return testing::AssertionFailure() << "awaited the window to settle for " << seconds_text(timeout_s)
                                       << "; it stood at " << place.width << "x" << place.height << "+" << place.x
                                       << "+" << place.y << ", and at the last poll " << seen;
}

Image bare_server_picture(int width, int height)
{
    static std::map<std::pair<int, int>, Image> pictures;
    const auto key = std::make_pair(width, height);
    if (pictures.count(key))
        return pictures[key];
    if (bare_server_pid < 0)
        bare_display_name = start_xvfb(bare_server_pid);
    Display* d = nullptr;
    if (!wait_until([&] { return (d = XOpenDisplay(bare_display_name.c_str())) != nullptr; }))
        fail_hard("cannot open the bare server");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        setenv("DISPLAY", bare_display_name.c_str(), 1);
        if (chdir(ORBILUX_SOURCE_DIR) != 0)
            _exit(126);
        execl(ORBILUX_PROGRAM, ORBILUX_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Its top-level window: the root's child of that name (there is no
    // window manager on this server).
    auto toplevel = [d] {
        Window found = 0, root_return, parent_return, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) && name) {
                    if (std::strcmp(name, "Orbilux") == 0)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        return found;
    };
    Window w = 0;
    wait_until([&] { return (w = toplevel()) != 0; });
    // At the screen's corner, where any size up to the screen's fits.
    if (w)
        XMoveResizeWindow(d, w, 0, 0, width, height);
    XSync(d, False);
    // Settled: the program asleep, its CPU time and its window's picture (the
    // top-level window at the requested size) unchanged for a good while.
    Image picture, last;
    ProcessActivity last_activity;
    int still = 0;
    const bool settled = w && wait_until([&] {
        XWindowAttributes a;
        int x, y;
        Window child;
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width != width ||
            a.height != height || !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            return false;
        picture = Image{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
        if (XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, width, height, AllPlanes, ZPixmap)) {
            copy_pixels(shot, picture, 0, 0);
            XDestroyImage(shot);
        }
        const ProcessActivity activity = activity_of(pid);
        still = activity.asleep() && activity == last_activity && picture.pixels == last.pixels ? still + 1 : 0;
        last_activity = activity;
        last = picture;
        return still >= 20;
    }, 60.0);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (!settled)
        return Image{};
    return pictures[key] = picture;
}

namespace {

// A menu window as the screen has it.
struct MenuWindow {
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const MenuWindow&) const = default;
};

MenuWindow menu_window(Window w)
{
    MenuWindow m;
    XWindowAttributes a;
    Window child;
    sync();
    if (XGetWindowAttributes(display(), w, &a) && XTranslateCoordinates(display(), w, root(), 0, 0, &m.x, &m.y, &child)) {
        m.viewable = a.map_state == IsViewable;
        m.width = a.width;
        m.height = a.height;
    }
    sync();
    return m;
}

std::string menu_text(const MenuWindow& m)
{
    if (!m.viewable)
        return "unmapped or gone";
    return "mapped at " + std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+" +
           std::to_string(m.y);
}

// The menu's entries stand evenly spaced inside a 2-pixel border, all on one
// colour but the entry under the pointer: freeglut on X11 draws them on grey
// (178) and that one on white; on Windows (and under Wine) on the system's
// menu grey (217) and blue (38, 38, 115). A lone entry, with no other to
// compare with, is lit when it shows one of those two.
struct MenuEntry {
    int centre_x = 0, centre_y = 0;
    int lit = 0, pixels = 0;   // pixels of the entry's band, inside the border, not of the others' colour
    bool first_drawn = false;  // another entry's band is drawn, in a colour other than black
};

// The colour most pixels of the picture have.
Rgb most_common(const Image& picture)
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Rgb& p : picture.pixels)
        ++counts[{p.r, p.g, p.b}];
    std::tuple<int, int, int> best{0, 0, 0};
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    return Rgb{uint8_t(std::get<0>(best)), uint8_t(std::get<1>(best)), uint8_t(std::get<2>(best))};
}

MenuEntry menu_entry(const MenuWindow& m, int index, int count)
{
    MenuEntry e;
    const double entry_height = (m.height - 4.0) / count;
    e.centre_x = m.x + m.width / 2;
    e.centre_y = m.y + 2 + static_cast<int>(entry_height * index + entry_height / 2);
    const int band_height = std::max(1, static_cast<int>(entry_height) - 2), band_width = std::max(1, m.width - 6);
    auto band_of = [&](int i) {
        return grab(m.x + 3, m.y + 3 + static_cast<int>(entry_height * i), band_width, band_height);
    };
    e.pixels = band_width * band_height;
    const Image band = band_of(index);
    if (count == 1) {
        const Rgb shown = most_common(band);
        e.first_drawn = !(shown == Rgb{0, 0, 0});
        e.lit = shown == Rgb{255, 255, 255} || shown == Rgb{38, 38, 115} ? band.count(shown) : 0;
        return e;
    }
    const Image other = band_of(index == 0 ? 1 : 0);
    const Rgb plain = most_common(other);
    e.first_drawn = !(plain == Rgb{0, 0, 0}) && 2 * other.count(plain) > e.pixels;
    e.lit = e.pixels - band.count(plain);
    return e;
}

}  // namespace

testing::AssertionResult choose_menu_entry(int x, int y, int index, int count)
{
    if (count < 1 || index < 0 || index >= count)
        return testing::AssertionFailure() << "a menu of " << count << " entries has no entry " << index;
    const std::string entry = "entry " + std::to_string(index) + " of " + std::to_string(count);
    if (const Window open = find_window("freeglut menu"))
        return testing::AssertionFailure() << "a menu window was open before the right button went down: "
                                           << menu_text(menu_window(open));
    const double timeout_s = 20.0;
    move_pointer(x, y);
    button_down(3);
    Window menu = 0;
    const bool mapped = wait_until([&] { return (menu = find_window("freeglut menu")) != 0; }, timeout_s);
    button_up(3);
    if (!mapped)
        return testing::AssertionFailure() << "awaited a menu window for " << seconds_text(timeout_s)
                                           << " after the right button went down at (" << x << ", " << y
                                           << "); none was mapped";

    // A menu window is resized (and may be moved) to fit its entries when it
    // is first shown: wait until it holds a size fit for them.
    MenuWindow m, last;
    const bool sized = wait_until([&] {
        m = menu_window(menu);
        const bool fits = m.viewable && m.width > 6 && m.height >= 4 + 8 * count && m == last;
        last = m;
        return fits;
    }, timeout_s);
    if (!sized)
        return testing::AssertionFailure() << "awaited the menu window at a size for " << count << " entries for "
                                           << seconds_text(timeout_s) << "; it was " << menu_text(m);

    // Aim at the entry (again, should the window move) until the menu shows
    // it highlighted: then the program has taken the pointer's move.
    // mutter (GNOME on X11) can leave the frame that freeglut draws just
    // after mapping the menu off the screen: after a second without the
    // highlight the pointer goes onto a neighbouring entry and back, as a
    // user's would, and freeglut draws the menu again.
    MenuWindow aimed;
    MenuEntry e;
    auto aimed_at = std::chrono::steady_clock::now();
    const bool highlighted = wait_until([&] {
        m = menu_window(menu);
        if (!m.viewable)
            return false;
        e = menu_entry(m, index, count);
        if (!(m == aimed)) {
            move_pointer(e.centre_x, e.centre_y);
            aimed = m;
            aimed_at = std::chrono::steady_clock::now();
            return false;
        }
        if (e.first_drawn && 2 * e.lit > e.pixels)
            return true;
        if (count > 1 && std::chrono::steady_clock::now() - aimed_at > std::chrono::seconds(1)) {
            const MenuEntry neighbour = menu_entry(m, index > 0 ? index - 1 : index + 1, count);
            move_pointer(neighbour.centre_x, neighbour.centre_y);
            aimed = MenuWindow{};
        }
        return false;
    }, timeout_s);
    if (!highlighted)
        return testing::AssertionFailure() << "awaited " << entry << " highlighted under the pointer at ("
                                           << e.centre_x << ", " << e.centre_y << ") for " << seconds_text(timeout_s)
                                           << "; the menu window was " << menu_text(m) << ", " << e.lit << " of "
                                           << e.pixels << " pixels of the entry in another colour than the others'"
                                           << (e.first_drawn ? "" : ", the other entries not drawn");

    button_down(1);
    button_up(1);
    const bool closed = wait_until([&] { return !(m = menu_window(menu)).viewable; }, timeout_s);
    if (!closed)
        return testing::AssertionFailure() << "after the click on " << entry << " at (" << e.centre_x << ", "
                                           << e.centre_y << ") the menu window stayed " << menu_text(m) << " for "
                                           << seconds_text(timeout_s);
    return testing::AssertionSuccess();
}

int make_gl_window(int width, int height)
{
    install_glut();
    static int next_y = 0;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(680, 40 + next_y);
    next_y = (next_y + 40) % 400;
    glutInitWindowSize(width, height);
    int window = glutCreateWindow("e2e reference");
    own_windows.insert(glXGetCurrentDrawable());
    gl_window_shown = false;
    glutDisplayFunc(on_gl_window_display);
    wait_until([] {
        glutMainLoopEvent();
        return gl_window_shown;
    }, 10.0);
    glutSetWindow(window);
    return window;
}

Image reference_text(int width, int height, const char* family, int size, Rgb c, int x, int y,
                     const char* text, Rgb background)
{
    static std::map<std::pair<int, int>, int> windows;
    auto key = std::make_pair(width, height);
    if (!windows.count(key))
        windows[key] = make_gl_window(width, height);
    glutSetWindow(windows[key]);

    load_pixel_projection(width, height);
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3ub(c.r, c.g, c.b);
    select_bitmap_font(family, size);
    draw_text_at(x, y, "%s", text);
    glFinish();

    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = &rows[static_cast<size_t>(height - 1 - row) * width * 3];
        for (int col = 0; col < width; ++col)
            image.pixels[static_cast<size_t>(row) * width + col] = Rgb{src[3 * col], src[3 * col + 1], src[3 * col + 2]};
    }
    return image;
}

bool same_pixels(const Image& screen, int sx, int sy, const Image& ref, int rx, int ry, int w, int h)
{
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (!(screen.at(sx + col, sy + row) == ref.at(rx + col, ry + row)))
                return false;
    return true;
}

}  // namespace e2e
