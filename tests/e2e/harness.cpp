// End-to-end harness: private Xvfb, the program under test, XTest input,
// pixels read back from the root window.
#include <X11/Xlib.h>

#include "tests/e2e/harness.h"

#include "text/text.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace {

Display* server_display = nullptr;
pid_t server_pid = -1;

void stop_server()
{
    if (server_display) {
        XCloseDisplay(server_display);
        server_display = nullptr;
    }
    if (server_pid > 0) {
        kill(server_pid, SIGTERM);
        waitpid(server_pid, nullptr, 0);
        server_pid = -1;
    }
}

void fail_hard(const char* what)
{
    std::fprintf(stderr, "e2e harness: %s\n", what);
    std::exit(2);
}

void start_server()
{
    int fds[2];
    if (pipe(fds) != 0)
        fail_hard("pipe failed");
    server_pid = fork();
    if (server_pid < 0)
        fail_hard("fork failed");
    if (server_pid == 0) {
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
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    for (int attempt = 0; attempt < 500 && !server_display; ++attempt) {
        server_display = XOpenDisplay(name.c_str());
        if (!server_display)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!server_display)
        fail_hard("cannot open the private display");
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(server_display, &event_base, &error_base, &major, &minor))
        fail_hard("the X server lacks XTest");
    std::atexit(stop_server);
}

Window root() { return DefaultRootWindow(display()); }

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
        int argc = 1;
        char arg0[] = "e2e";
        char* argv[] = {arg0, nullptr};
        glutInit(&argc, argv);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        done = true;
    }
    return 0;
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

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

XWindow find_window(const char* name)
{
    std::vector<Window> found = toplevels_named(name);
    return found.empty() ? 0 : found.back();
}

bool start_orbilux(Program& program, const std::string& workdir, bool wait_for_window)
{
    return start_command(program, {ORBILUX_PROGRAM}, workdir, wait_for_window);
}

bool start_command(Program& program, const std::vector<std::string>& command, const std::string& workdir,
                   bool wait_for_window)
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
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out_fd);
    close(err_fd);
    if (!wait_for_window)
        return program.pid > 0;
    // Drawn when the top-level's grey margin and the command window's black
    // background both show.
    return wait_until([&] {
        if (!running(program))
            return true;
        return find_window("Orbilux") != 0 && pixel(toplevel_x + 5, toplevel_y + 5) == Rgb{204, 204, 204} &&
               pixel(toplevel_x + 30, toplevel_y + 311) != Rgb{204, 204, 204};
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
        XTranslateCoordinates(display(), menu, root(), 0, 0, &rx, &ry, &child);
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

void refresh_screen()
{
    Display* d = display();
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    Window cover = XCreateWindow(d, root(), 0, 0, DisplayWidth(d, 0), DisplayHeight(d, 0), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixmap, &attributes);
    XMapWindow(d, cover);
    XDestroyWindow(d, cover);
    sync();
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
