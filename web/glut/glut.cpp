// GLUT in the browser: windows, callbacks, menus, timers and the event
// loop. The page is the top-level window; every window is a canvas of its
// own with a GL context of its own (glut_dom.js keeps the page's side).
// The event loop is the browser's: input arrives as the browser's events,
// and the windows are reshaped and drawn in animation frames, once each
// per frame however often they were posted, as GLUT merges redisplays.
#include "web/glut/glut_dom.h"

#include "web/gl/context.h"

#include <GL/freeglut.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Window {
    int id = 0;
    int parent = 0;  // 0 for the top-level window
    int x = 0, y = 0, width = 0, height = 0;
    // The size the reshape callback was last called with (-1: never).
    int reshaped_width = -1, reshaped_height = -1;
    bool needs_display = false;
    bool drawn = false;
    GlContext* gl = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*display)() = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*motion)(int, int) = nullptr;
    int menus[3] = {0, 0, 0};  // the menu attached to each button
};

struct Menu {
    void (*callback)(int) = nullptr;
};

struct Timer {
    void (*callback)(int) = nullptr;
    int value = 0;
};

std::vector<Window> windows;  // window id - 1
std::vector<Menu> menus;      // menu id - 1
std::vector<Timer> timers;    // timer slot
int current_window = 0;
int current_menu = 0;
bool running_said = false;

Window* window_of(int id)
{
    if (id < 1 || static_cast<size_t>(id) > windows.size())
        return nullptr;
    return &windows[static_cast<size_t>(id) - 1];
}

Window* current()
{
    return window_of(current_window);
}

void make_current(Window& w)
{
    current_window = w.id;
    gl_make_current(w.gl);
}

// Device pixels to each of the page's (CSS) pixels, as the page last said.
float pixel_ratio = 1.0f;

// Puts the window's canvas where the window stands, at the size it has in
// the page's pixels and with the screen's resolution.
void place(Window& w)
{
    glut_dom_place_canvas(w.id, w.x, w.y, w.width, w.height, gl_device_size(w.width, pixel_ratio),
                          gl_device_size(w.height, pixel_ratio));
    if (w.gl)
        gl_set_drawable_size(w.gl, w.width, w.height, pixel_ratio);
}

int create_window(int parent, int x, int y, int width, int height)
{
    Window w;
    w.id = static_cast<int>(windows.size()) + 1;
    w.parent = parent;
    w.x = x;
    w.y = y;
    w.width = width;
    w.height = height;
    glut_dom_create_canvas(w.id, parent);
    // Sized first, so that its drawing buffer is made once, at its size.
    place(w);
    w.gl = gl_create_context(glut_canvas_id(w.id).c_str());
    if (!w.gl) {
        std::fprintf(stderr, "glutCreateWindow(): the browser gives the window no WebGL context.\n");
        glut_dom_no_webgl();
        std::exit(1);
    }
    gl_set_drawable_size(w.gl, width, height, pixel_ratio);
    windows.push_back(w);
    make_current(windows.back());
    glut_dom_request_frame();
    return w.id;
}

// Every window has been reshaped to the size it has, in the order of
// creation; a reshape that moves or resizes other windows is followed by
// theirs. A window without a reshape callback gets GLUT's default: the
// viewport over the whole window.
void reshape_windows()
{
    for (bool again = true; again;) {
        again = false;
        for (Window& w : windows) {
            if (w.reshaped_width == w.width && w.reshaped_height == w.height)
                continue;
            w.reshaped_width = w.width;
            w.reshaped_height = w.height;
            w.needs_display = true;
            make_current(w);
            if (w.reshape)
                w.reshape(w.width, w.height);
            else
                glViewport(0, 0, w.width, w.height);
            again = true;
            break;
        }
    }
}

void display_windows()
{
    for (Window& w : windows) {
        if (!w.needs_display || !w.display)
            continue;
        w.needs_display = false;
        // A callback can make another window current and post it again.
        const int id = w.id;
        make_current(w);
        window_of(id)->display();
    }
}

}  // namespace

// The page's side calls these.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_glut_frame()
{
    reshape_windows();
    display_windows();
    bool again = false;
    bool all_drawn = !windows.empty();
    for (const Window& w : windows) {
        again = again || w.needs_display || w.reshaped_width != w.width || w.reshaped_height != w.height;
        all_drawn = all_drawn && w.drawn;
    }
    if (all_drawn && !running_said) {
        running_said = true;
        glut_dom_running();
    }
    if (again)
        glut_dom_request_frame();
}

EMSCRIPTEN_KEEPALIVE void web_glut_page_resized(int width, int height)
{
    Window* top = window_of(1);
    if (!top || (top->width == width && top->height == height))
        return;
    top->width = width;
    top->height = height;
    place(*top);
    glut_dom_request_frame();
}

// The screen's device pixels to each of the page's pixels changed (the
// page moved to another screen, or the browser's zoom changed it): every
// canvas gets the new resolution, and every window draws again.
EMSCRIPTEN_KEEPALIVE void web_glut_pixel_ratio_changed(double ratio)
{
    if (ratio <= 0 || static_cast<float>(ratio) == pixel_ratio)
        return;
    pixel_ratio = static_cast<float>(ratio);
    for (Window& w : windows) {
        place(w);
        w.needs_display = true;
    }
    glut_dom_request_frame();
}

EMSCRIPTEN_KEEPALIVE void web_glut_key(int window, int key, int x, int y)
{
    Window* w = window_of(window);
    if (!w || !w->keyboard)
        return;
    make_current(*w);
    w->keyboard(static_cast<unsigned char>(key), x, y);
}

// A button pressed or released in window. Returns 1 when the press opened
// the menu attached to that button instead (the program then sees neither
// the press nor its release).
EMSCRIPTEN_KEEPALIVE int web_glut_mouse(int window, int button, int state, int x, int y)
{
    Window* w = window_of(window);
    if (!w || button < 0 || button > 2)
        return 0;
    if (state == GLUT_DOWN && w->menus[button]) {
        glut_dom_open_menu(w->menus[button], w->id, x, y);
        return 1;
    }
    if (!w->mouse)
        return 0;
    make_current(*w);
    w->mouse(button, state, x, y);
    return 0;
}

// A finger held still at (x, y) of window: its right button's menu opens
// there, if it has one.
EMSCRIPTEN_KEEPALIVE void web_glut_long_press(int window, int x, int y)
{
    Window* w = window_of(window);
    if (w && w->menus[GLUT_RIGHT_BUTTON])
        glut_dom_open_menu(w->menus[GLUT_RIGHT_BUTTON], w->id, x, y);
}

EMSCRIPTEN_KEEPALIVE void web_glut_motion(int window, int x, int y)
{
    Window* w = window_of(window);
    if (!w || !w->motion)
        return;
    make_current(*w);
    w->motion(x, y);
}

EMSCRIPTEN_KEEPALIVE void web_glut_menu_chosen(int window, int menu, int value)
{
    Window* w = window_of(window);
    if (!w || menu < 1 || static_cast<size_t>(menu) > menus.size())
        return;
    make_current(*w);
    current_menu = menu;
    menus[static_cast<size_t>(menu) - 1].callback(value);
}

EMSCRIPTEN_KEEPALIVE void web_glut_timer(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= timers.size() || !timers[static_cast<size_t>(slot)].callback)
        return;
    const Timer timer = timers[static_cast<size_t>(slot)];
    timers[static_cast<size_t>(slot)].callback = nullptr;
    timer.callback(timer.value);
}

}  // extern "C"

void glutInit(int*, char**)
{
    glut_dom_init();
    pixel_ratio = static_cast<float>(glut_dom_pixel_ratio());
}

// The page decides the top-level window's size and place, and every window
// is double-buffered RGB with a depth buffer.
void glutInitDisplayMode(unsigned int) {}
void glutInitWindowSize(int, int) {}
void glutInitWindowPosition(int, int) {}

void glutMainLoop(void)
{
    glut_dom_request_frame();
    // The browser's event loop runs the program from here on.
    emscripten_exit_with_live_runtime();
}

int glutCreateWindow(const char* title)
{
    glut_dom_set_title(title);
    int width = 0, height = 0;
    glut_dom_page_size(&width, &height);
    return create_window(0, 0, 0, width, height);
}

int glutCreateSubWindow(int window, int x, int y, int width, int height)
{
    if (!window_of(window))
        return 0;
    return create_window(window, x, y, width, height);
}

void glutSetWindow(int window)
{
    if (Window* w = window_of(window))
        make_current(*w);
}

int glutGetWindow(void)
{
    return current_window;
}

void glutPositionWindow(int x, int y)
{
    Window* w = current();
    if (!w || w->parent == 0)
        return;
    w->x = x;
    w->y = y;
    place(*w);
}

void glutReshapeWindow(int width, int height)
{
    Window* w = current();
    if (!w || w->parent == 0 || width <= 0 || height <= 0)
        return;
    if (w->width == width && w->height == height)
        return;
    w->width = width;
    w->height = height;
    place(*w);
    glut_dom_request_frame();
}

void glutPostRedisplay(void)
{
    if (Window* w = current()) {
        w->needs_display = true;
        glut_dom_request_frame();
    }
}

void glutSwapBuffers(void)
{
    if (Window* w = current()) {
        // The browser presents the canvas once the frame's callbacks return.
        glFlush();
        w->drawn = true;
    }
}

void glutReshapeFunc(void (*callback)(int, int))
{
    if (Window* w = current())
        w->reshape = callback;
}

void glutDisplayFunc(void (*callback)(void))
{
    if (Window* w = current())
        w->display = callback;
}

void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    if (Window* w = current())
        w->keyboard = callback;
}

void glutMouseFunc(void (*callback)(int, int, int, int))
{
    if (Window* w = current())
        w->mouse = callback;
}

void glutMotionFunc(void (*callback)(int, int))
{
    if (Window* w = current())
        w->motion = callback;
}

void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value)
{
    size_t slot = 0;
    while (slot < timers.size() && timers[slot].callback)
        ++slot;
    if (slot == timers.size())
        timers.push_back(Timer{});
    timers[slot] = Timer{callback, value};
    glut_dom_start_timer(static_cast<int>(slot), static_cast<int>(milliseconds));
}

int glutCreateMenu(void (*callback)(int))
{
    menus.push_back(Menu{callback});
    current_menu = static_cast<int>(menus.size());
    glut_dom_create_menu(current_menu);
    return current_menu;
}

void glutAddMenuEntry(const char* label, int value)
{
    if (current_menu)
        glut_dom_add_menu_entry(current_menu, label, value);
}

void glutAttachMenu(int button)
{
    Window* w = current();
    if (w && current_menu && button >= 0 && button <= 2)
        w->menus[button] = current_menu;
}
