// The private X servers, each a run of scripts/private-x.sh that reports the
// server's settings and keeps it until the pipe it reads from closes (so the
// servers also stop when the test process dies), and the X connection.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/server.h"

#include "tests/e2e/waits.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// One run of the script: its process, the pipe whose end stops it, and the
// settings it reported (DISPLAY, the desktop's environment, its processes).
struct PrivateServer {
    pid_t script = -1;
    int keep_fd = -1;
    std::map<std::string, std::string> settings;
};

PrivateServer main_server, reference_server, bare_server;
Display* server_display = nullptr;
// Xvfb, the window manager and the compositor of the main server. In GNOME's
// Wayland session wm_pid is the Wayland compositor, which is the X server's
// parent too.
pid_t server_pid = -1, wm_pid = -1, compositor_pid = -1;
// In the Wayland session the root window cannot be read: pictures come from
// the program's window itself, as `xwd -id` reads them.
bool read_windows_not_root = false;

// The script stops its server and desktop once the pipe closes; the test
// process, which is ending, does not wait for that (some 8 ms for an Xvfb,
// more for a desktop), nor does ctest, since the script then holds none of
// its output.
void stop_private_server(PrivateServer& server)
{
    if (server.script <= 0)
        return;
    close(server.keep_fd);
    server = PrivateServer{};
}

void stop_servers()
{
    // The connection goes first: in the Wayland session the X server ends
    // with the compositor.
    if (server_display) {
        XCloseDisplay(server_display);
        server_display = nullptr;
    }
    stop_private_server(main_server);
    stop_private_server(reference_server);
    stop_private_server(bare_server);
}

// The settings the script printed, NAME=VALUE one a line.
std::map<std::string, std::string> read_settings(int fd)
{
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;)
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    std::map<std::string, std::string> settings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            settings[line.substr(0, equals)] = line.substr(equals + 1);
    return settings;
}

// Runs the script with the options and reads its settings; it lives on with
// its standard input on a pipe of ours, whose end (the test process closes
// it, or dies, however) stops it and everything it started. Its line on a
// failure goes to our standard error.
void start_private_server(PrivateServer& server, const std::vector<std::string>& options)
{
    static bool registered = false;
    if (!registered) {
        std::atexit(stop_servers);
        registered = true;
    }
    int report[2], keep[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(keep, O_CLOEXEC) != 0)
        detail::fail_hard("pipe failed");
    const std::string script = ORBILUX_SOURCE_DIR "/scripts/private-x.sh";
    server.script = fork();
    if (server.script < 0)
        detail::fail_hard("fork failed");
    if (server.script == 0) {
        dup2(keep[0], 0);
        dup2(report[1], 1);
        std::vector<char*> argv{const_cast<char*>(script.c_str())};
        for (const std::string& option : options)
            argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(keep[0]);
    close(report[1]);
    server.keep_fd = keep[1];
    server.settings = read_settings(report[0]);
    close(report[0]);
    if (server.settings.count("DISPLAY") == 0)
        detail::fail_hard("scripts/private-x.sh started no X server");
}

pid_t setting_pid(const PrivateServer& server, const char* name)
{
    const auto found = server.settings.find(name);
    return found == server.settings.end() ? -1 : static_cast<pid_t>(std::atol(found->second.c_str()));
}

const char* desktop_setting(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The script's options for the desktop the environment asks for.
std::vector<std::string> desktop_options()
{
    if (const char* wayland = desktop_setting("ORBILUX_E2E_WAYLAND"))
        return {"--wayland", wayland, "--timeout", std::to_string(120.0 * detail::time_scale())};
    std::vector<std::string> options;
    if (const char* wm = desktop_setting("ORBILUX_E2E_WM")) {
        options = {"--wm", wm};
        if (const char* compositor = desktop_setting("ORBILUX_E2E_COMPOSITOR"))
            options.insert(options.end(), {"--compositor", compositor});
    }
    return options;
}

// The desktop's environment for every program started from here on.
void take_settings(const PrivateServer& server)
{
    for (const auto& [name, value] : server.settings)
        if (name.rfind("PRIVATE_X_", 0) != 0)
            setenv(name.c_str(), value.c_str(), 1);
    if (desktop_setting("ORBILUX_E2E_WAYLAND"))
        unsetenv("WAYLAND_DISPLAY");
    server_pid = setting_pid(server, "PRIVATE_X_SERVER_PID");
    wm_pid = setting_pid(server, "PRIVATE_X_WM_PID");
    compositor_pid = setting_pid(server, "PRIVATE_X_COMPOSITOR_PID");
}

// Waits until some client owns the selection (a manager's WM_S0, a
// compositor's _NET_WM_CM_S0).
bool selection_owned(const char* selection)
{
    const Atom atom = XInternAtom(server_display, selection, False);
    return wait_until([&] { return XGetSelectionOwner(server_display, atom) != 0; });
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

// The desktop at work: the window manager maps windows, the compositor owns
// its selection.
void await_desktop()
{
    if (wm_pid < 0)
        return;
    if (read_windows_not_root) {
        if (!manager_maps_windows())
            detail::fail_hard("the Wayland session maps no windows");
        return;
    }
    if (!selection_owned("WM_S0") || !manager_maps_windows())
        detail::fail_hard("the window manager did not start (is it installed?)");
    if (compositor_pid > 0 && !selection_owned("_NET_WM_CM_S0"))
        detail::fail_hard("the compositor did not start (is it installed?)");
}

void start_server()
{
    start_private_server(main_server, desktop_options());
    take_settings(main_server);
    read_windows_not_root = desktop_setting("ORBILUX_E2E_WAYLAND") != nullptr;
    const std::string name = main_server.settings["DISPLAY"];
    wait_until([&] { return (server_display = XOpenDisplay(name.c_str())) != nullptr; });
    if (!server_display)
        detail::fail_hard("cannot open the private display");
    detail::install_x_error_handler();
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(server_display, &event_base, &error_base, &major, &minor))
        detail::fail_hard("the X server lacks XTest");
    await_desktop();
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

// A second server's display name, started once.
std::string display_of(PrivateServer& server)
{
    if (server.script < 0)
        start_private_server(server, {});
    return server.settings["DISPLAY"];
}

}  // namespace

XDisplay* display()
{
    if (!server_display)
        start_server();
    return server_display;
}

void sync() { XSync(display(), False); }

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

namespace detail {

void fail_hard(const char* what)
{
    std::fprintf(stderr, "e2e harness: %s\n", what);
    std::exit(2);
}

std::string reference_display() { return display_of(reference_server); }
std::string bare_display() { return display_of(bare_server); }

void install_x_error_handler() { XSetErrorHandler(on_x_error); }
void note_own_window(XWindow w) { own_windows.insert(w); }

std::vector<pid_t> desktop_processes() { return {wm_pid, compositor_pid}; }
pid_t server_process() { return server_pid; }

}  // namespace detail

}  // namespace e2e
