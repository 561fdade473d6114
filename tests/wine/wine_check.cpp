// wine-check WORKDIR PROGRAM LONE_PROGRAM: orbilux.exe under Wine as a
// student on Windows meets it, beside this build tree's program on the same
// X server and Mesa. PROGRAM is orbilux.exe in the unpacked zip, started
// from WORKDIR, another folder: it must find its models beside itself and
// go through the session of session.h picture for picture like the build
// tree's program, printing nothing. LONE_PROGRAM is an orbilux.exe with no
// data folder beside it: started from a console it must print the reader's
// line and end with status 1; started with no console (as a double-click
// starts it) it must show a message box, and end with status 1 once the box
// is closed. Prints one line per check; exit status 0 when all hold.
#include "tests/package/session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string wine = ORBILUX_SOURCE_DIR "/tests/wine/wine.sh";

// A top-level window named "Orbilux" smaller than the program's window: the
// message box. Its place on the screen goes to box.
bool find_message_box(e2e::ScreenRect& box)
{
    Display* display = e2e::display();
    std::vector<Window> pending = {DefaultRootWindow(display)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, window, &name) && name && std::string(name) == "Orbilux" &&
            XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.width < 500 && attributes.height < 300) {
            Window child;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
            box.width = attributes.width;
            box.height = attributes.height;
            XFree(name);
            return true;
        }
        if (name)
            XFree(name);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            pending.insert(pending.end(), children, children + count);
            if (children)
                XFree(children);
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: wine-check WORKDIR PROGRAM LONE_PROGRAM\n");
        return 2;
    }
    const std::string workdir = argv[1], program_path = argv[2], lone_path = argv[3];

    session::Pictures reference;
    if (!session::run_reference(reference))
        return 1;

    {
        e2e::Program program;
        const bool started = e2e::start_command(program, {wine, program_path}, workdir);
        session::check(started, "orbilux.exe, started from another folder, shows its window");
        if (!started) {
            std::fprintf(stderr, "%s%s", e2e::read_file(program.out_path).c_str(),
                         e2e::read_file(program.err_path).c_str());
            return 1;
        }
        session::Pictures windows;
        if (session::run(program, "orbilux.exe", windows))
            session::compare(windows, reference, "orbilux.exe");
        session::check_silent(program, "orbilux.exe");
    }

    {
        e2e::Program program;
        e2e::start_command(program, {wine, lone_path}, workdir, false);
        const bool ended = e2e::wait_exit(program, 60);
        const std::string out = e2e::read_file(program.out_path), err = e2e::read_file(program.err_path);
        session::check(ended && program.status == 1 && out.empty() &&
                           err == "moxReadOBJ() failed: can't open data file \"data/porsche.obj\".\n",
                       "without data/ beside it: the reader's line and status 1 (status " +
                           std::to_string(program.status) + ", printed: " + out + err + ")");
    }

    {
        e2e::Program program;
        e2e::start_command(program, {wine, "--no-console", lone_path}, workdir, false);
        e2e::ScreenRect box;
        const bool shown = e2e::wait_until([&] { return find_message_box(box); }, 60);
        session::check(shown, "without data/ and without a console: a message box");
        if (shown) {
            // Its line, drawn in black: a line of some 60 letters darkens
            // about 380 pixels, the button's frame and a short word far fewer.
            int dark = 0;
            e2e::wait_until([&] {
                dark = e2e::grab(box.x, box.y, box.width, box.height).count_if([](e2e::Rgb c) {
                    return c.r < 64 && c.g < 64 && c.b < 64;
                });
                return dark > 200;
            });
            session::check(dark > 200, "the box shows its line (" + std::to_string(dark) + " dark pixels)");
            e2e::click(box.x + box.width / 2, box.y + 10);
            e2e::type_key("Return");
        }
        const bool ended = e2e::wait_exit(program, 30);
        session::check(ended && program.status == 1 && e2e::read_file(program.out_path).empty() &&
                           e2e::read_file(program.err_path).empty(),
                       "closing the box ends it with status 1, nothing printed (status " +
                           std::to_string(program.status) + ")");
    }
    std::printf("wine-check: %d failed\n", session::failures);
    return session::failures == 0 ? 0 : 1;
}
