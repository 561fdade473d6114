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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace {

Display* server_display = nullptr;
pid_t server_pid = -1;
// The window manager and the compositor, when asked for, and the second
// server for the test process's own GL windows.
pid_t wm_pid = -1, compositor_pid = -1, reference_server_pid = -1;
std::string reference_display_name;

void stop_process(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

void stop_server()
{
    stop_process(compositor_pid);
    stop_process(wm_pid);
    if (server_display) {
        XCloseDisplay(server_display);
        server_display = nullptr;
    }
    stop_process(server_pid);
    stop_process(reference_server_pid);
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

// Starts an Xvfb on a free display; returns the display's name (":N").
std::string start_xvfb(pid_t& pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        fail_hard("pipe failed");
    pid = fork();
    if (pid < 0)
        fail_hard("fork failed");
    if (pid == 0) {
        // The server dies with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        char fd_text[16];
        std::snprintf(fd_text, sizeof fd_text, "%d", fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text, "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb picks a free display and writes its number, then a newline.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        fail_hard("Xvfb did not start (is it installed?)");
    return ":" + number;
}

void start_desktop();

void start_server()
{
    const std::string name = start_xvfb(server_pid);
    setenv("DISPLAY", name.c_str(), 1);
    for (int attempt = 0; attempt < 500 && !server_display; ++attempt) {
        server_display = XOpenDisplay(name.c_str());
        if (!server_display)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!server_display)
        fail_hard("cannot open the private display");
    XSetErrorHandler(on_x_error);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(server_display, &event_base, &error_base, &major, &minor))
        fail_hard("the X server lacks XTest");
    std::atexit(stop_server);
    start_desktop();
}

// Runs a command line (words split on blanks) with its output discarded; it
// dies with the test process.
pid_t spawn(const std::string& command)
{
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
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
    return pid;
}

// Waits until some client owns the selection (a manager's WM_S0, a
// compositor's _NET_WM_CM_S0).
bool selection_owned(const char* selection)
{
    const Atom atom = XInternAtom(server_display, selection, False);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (XGetSelectionOwner(server_display, atom) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (Display* d = XOpenDisplay(reference_display.c_str())) {
                XCloseDisplay(d);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
bool subwindows_drawn()
{
    const int x = toplevel_x, y = toplevel_y;
    const Image world = grab(x + 25, y + 25, 256, 256);
    const Image screen = grab(x + 306, y + 25, 256, 256);
    const Image command = grab(x + 25, y + 306, 537, 256);
    return world.count(Rgb{51, 51, 51}) > 5000 && world.count(Rgb{128, 196, 128}) > 100 &&
           screen.count(Rgb{51, 51, 51}) > 1000 && command.count(Rgb{255, 255, 0}) > 500 &&
           command.count(Rgb{0, 255, 128}) > 500;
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

Image grab(int x, int y, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, Rgb{0, 0, 0});
    XImage* shot = XGetImage(display(), root(), x, y, width, height, AllPlanes, ZPixmap);
    if (!shot)
        return image;
    // The usual 24-bit screen, 32 bits a pixel: read the pixels in place.
    if (shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst && shot->red_mask == 0xff0000 &&
        shot->green_mask == 0xff00 && shot->blue_mask == 0xff) {
        for (int row = 0; row < height; ++row) {
            const auto* line = reinterpret_cast<const uint8_t*>(shot->data + static_cast<size_t>(row) * shot->bytes_per_line);
            for (int col = 0; col < width; ++col)
                image.pixels[static_cast<size_t>(row) * width + col] = Rgb{line[4 * col + 2], line[4 * col + 1], line[4 * col]};
        }
        XDestroyImage(shot);
        return image;
    }
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(shot, col, row);
            image.pixels[static_cast<size_t>(row) * width + col] =
                Rgb{static_cast<uint8_t>((p & shot->red_mask) >> 16),
                    static_cast<uint8_t>((p & shot->green_mask) >> 8),
                    static_cast<uint8_t>(p & shot->blue_mask)};
        }
    }
    XDestroyImage(shot);
    return image;
}

Rgb pixel(int x, int y) { return grab(x, y, 1, 1).at(0, 0); }

bool wait_until(const std::function<bool()>& pred, double timeout_s)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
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

Program::~Program()
{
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

bool wait_exit(Program& program, double timeout_s)
{
    return wait_until([&] { return !running(program); }, timeout_s) && program.status >= 0;
}

XWindow find_window(const char* name)
{
    // A window of another client can close during the walk: on_x_error takes
    // that as the window gone, and the syncs keep each error with its request.
    sync();
    std::vector<Window> found = toplevels_named(name);
    if (found.empty())
        collect_named(root(), name, 3, found);
    sync();
    return found.empty() ? 0 : found.back();
}

int toplevel_x = 50, toplevel_y = 50;

bool under_window_manager()
{
    display();
    return wm_pid > 0;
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

bool start_orbilux(Program& program, const std::string& workdir, bool wait_for_window,
                   const std::function<void()>& in_child)
{
    return start_command(program, {ORBILUX_PROGRAM}, workdir, wait_for_window, in_child);
}

bool start_command(Program& program, const std::vector<std::string>& command, const std::string& workdir,
                   bool wait_for_window, const std::function<void()>& in_child)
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
    if (!wait_for_window)
        return program.pid > 0;
    // Drawn when the top-level's grey margin and every subwindow's own
    // content show.
    return wait_until([&] {
        if (!running(program))
            return true;
        return locate_toplevel().width != 0 && pixel(toplevel_x + 5, toplevel_y + 5) == Rgb{204, 204, 204} &&
               subwindows_drawn();
    }) && running(program);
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
    // The frame's outermost corner pixel is its resize grip.
    XWindowAttributes f;
    if (!XGetWindowAttributes(display(), frame_of(w), &f))
        return;
    const int x = f.x + f.width + 2 * f.border_width - 1, y = f.y + f.height + 2 * f.border_width - 1;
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

// What tells an idle process: every thread asleep, and its CPU time in clock ticks.
struct ProcessActivity {
    bool asleep = false;
    long long ticks = -1;
    bool operator==(const ProcessActivity&) const = default;
};

ProcessActivity activity_of(pid_t pid)
{
    ProcessActivity activity;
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
    if (process.size() < 13)
        return activity;
    activity.ticks = std::atoll(process[11].c_str()) + std::atoll(process[12].c_str());
    activity.asleep = true;
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (dirent* t = readdir(tasks)) {
            if (t->d_name[0] == '.')
                continue;
            const std::vector<std::string> task = fields(read_file(dir + "/task/" + t->d_name + "/stat"));
            if (task.empty() || task[0] != "S")
                activity.asleep = false;
        }
        closedir(tasks);
    }
    return activity;
}

}  // namespace

bool wait_until_settled(Program& program, ScreenRect& place, Image& picture, double timeout_s)
{
    // Several polls in a row (of 15 ms or more each) with nothing changed,
    // while the program, the window manager and the compositor sleep.
    constexpr int still_polls = 8;
    ScreenRect last_place;
    std::vector<ProcessActivity> last_activity;
    int still = 0;
    picture = Image{};
    return wait_until([&] {
        if (!running(program))
            return false;
        std::vector<ProcessActivity> activity;
        bool asleep = true;
        for (pid_t pid : {program.pid, wm_pid, compositor_pid}) {
            if (pid > 0) {
                activity.push_back(activity_of(pid));
                asleep = asleep && activity.back().asleep;
            }
        }
        const ScreenRect now = locate_toplevel();
        Image shot = now.width > 0 ? grab(now.x, now.y, now.width, now.height) : Image{};
        const bool same = asleep && activity == last_activity && now == last_place &&
                          shot.pixels == picture.pixels;
        still = same ? still + 1 : 0;
        last_activity = activity;
        last_place = now;
        picture = std::move(shot);
        place = now;
        return still >= still_polls;
    }, timeout_s);
}

bool choose_menu_entry(int x, int y, int index, int count)
{
    move_pointer(x, y);
    button_down(3);
    Window menu = 0;
    bool opened = wait_until([&] {
        menu = find_window("freeglut menu");
        return menu != 0;
    }, 10.0);
    button_up(3);
    if (!opened)
        return false;
    // The menu is resized to fit its entries when first shown: wait until its
    // geometry settles before aiming at an entry.
    int mx = 0, my = 0;
    unsigned int mw = 0, mh = 0;
    int stable = 0;
    wait_until([&] {
        Window child;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display(), menu, &a))
            return false;
        int rx, ry;
        if (!XTranslateCoordinates(display(), menu, root(), 0, 0, &rx, &ry, &child))
            return false;
        if (rx == mx && ry == my && static_cast<unsigned>(a.width) == mw && static_cast<unsigned>(a.height) == mh)
            ++stable;
        else
            stable = 0;
        mx = rx, my = ry, mw = a.width, mh = a.height;
        return stable >= 3;
    }, 5.0);
    // Entries are evenly spaced inside a 2-pixel border.
    const double entry_height = (static_cast<double>(mh) - 4.0) / count;
    const int ex = mx + static_cast<int>(mw) / 2;
    const int ey = my + 2 + static_cast<int>(entry_height * index + entry_height / 2);
    move_pointer(ex, ey);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    button_down(1);
    button_up(1);
    return wait_until([] { return find_window("freeglut menu") == 0; }, 10.0);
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
