// Reference pictures: the program on a bare server of its own, and the test
// process's own GL windows (glutInit on a second server) with the program's
// bitmap-text routine.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/references.h"

#include "tests/e2e/server.h"
#include "tests/e2e/waits.h"

#include "text/text.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// The program started on the bare server, its output discarded; it dies
// with the test process.
pid_t start_on_bare_server(const std::string& display_name)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        setenv("DISPLAY", display_name.c_str(), 1);
        if (chdir(ORBILUX_SOURCE_DIR) != 0)
            _exit(126);
        execl(ORBILUX_PROGRAM, ORBILUX_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Its top-level window: the root's child of that name (there is no window
// manager on this server), or 0.
Window bare_toplevel(Display* d)
{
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
}

// Waits until the program is asleep and its CPU time and its window's
// picture (the top-level window at width x height) have not changed for a
// good while; leaves the picture in picture.
bool bare_picture_settled(Display* d, Window w, pid_t pid, int width, int height, Image& picture)
{
    Image last;
    detail::ProcessActivity last_activity;
    int still = 0;
    return wait_until([&] {
        XWindowAttributes a;
        int x, y;
        Window child;
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width != width ||
            a.height != height || !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            return false;
        picture = Image{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
        if (XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, width, height, AllPlanes, ZPixmap)) {
            detail::copy_pixels(shot, picture, 0, 0);
            XDestroyImage(shot);
        }
        const detail::ProcessActivity activity = detail::activity_of(pid);
        still = activity.asleep() && activity == last_activity && picture.pixels == last.pixels ? still + 1 : 0;
        last_activity = activity;
        last = picture;
        return still >= 20;
    }, 60.0);
}

// Once per process: glutInit on the second server, where the test's own
// windows cover no part of the program's window, however large, and where
// no window manager gives them the focus.
void install_glut()
{
    static bool done = false;
    if (done)
        return;
    display();
    std::string reference_display = detail::reference_display();
    const bool opened = wait_until([&] {
        Display* d = XOpenDisplay(reference_display.c_str());
        if (d)
            XCloseDisplay(d);
        return d != nullptr;
    });
    if (!opened)
        detail::fail_hard("cannot open the second private display");
    int argc = 3;
    char arg0[] = "e2e", arg1[] = "-display";
    char* argv[] = {arg0, arg1, reference_display.data(), nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    detail::install_x_error_handler();  // the toolkit's connection reports to the same handler
    done = true;
}

bool gl_window_shown = false;
void on_gl_window_display() { gl_window_shown = true; }

// The current window's back buffer, top row first.
Image read_back_buffer(int width, int height)
{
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

}  // namespace

Image bare_server_picture(int width, int height)
{
    static std::map<std::pair<int, int>, Image> pictures;
    const auto key = std::make_pair(width, height);
    if (pictures.count(key))
        return pictures[key];
    const std::string bare_display = detail::bare_display();
    Display* d = nullptr;
    if (!wait_until([&] { return (d = XOpenDisplay(bare_display.c_str())) != nullptr; }))
        detail::fail_hard("cannot open the bare server");
    const pid_t pid = start_on_bare_server(bare_display);
    Window w = 0;
    wait_until([&] { return (w = bare_toplevel(d)) != 0; });
    // At the screen's corner, where any size up to the screen's fits.
    if (w)
        XMoveResizeWindow(d, w, 0, 0, width, height);
    XSync(d, False);
    Image picture;
    const bool settled = w && bare_picture_settled(d, w, pid, width, height, picture);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (!settled)
        return Image{};
    return pictures[key] = picture;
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
    detail::note_own_window(glXGetCurrentDrawable());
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
    return read_back_buffer(width, height);
}

}  // namespace e2e
